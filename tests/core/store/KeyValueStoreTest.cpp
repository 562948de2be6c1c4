/*
 * Pins how the history store behaves on a real SQLite file: row order, trimming, sorting, refused
 * input, locked or full files, and what survives a restart. The tests usually open a manager on
 * one path in the documents folder, write through it, and read back through the manager or the
 * plain store beneath it. Ending one manager's scope and opening another stands for a restart.
 * Where the manager's own writes would not lead to the wanted state, a test goes to the inner
 * store, raw SQL or a second SQLite connection. Failed writes are checked by the reported error
 * and by the rows left behind.
 */
#include "core/store/KeyValueStoreManager.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

#include "core/store/KDMKeyValueStoreModel.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/Dates.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/Log.h"
#include "tests/support/AppTestBase.h"
#include "tests/support/KeyValueStoreTestApi.h"

namespace app::test {
namespace {

namespace fs = std::filesystem;
using platform::Json;

class KeyValueStoreTest : public AppTestBase {
 protected:
  // The clock is fixed before a store is opened, so the creation time of a row depends only on
  // what the test sets.
  KeyValueStoreTest() { platform::environment().setNow(1466073000); }

  std::unique_ptr<KDMKeyValueStoreManager> open() {
    return std::make_unique<KDMKeyValueStoreManager>(file_, KDMKeyValueStoreManager::historyTables());
  }
  // A failed read (nullopt) and an empty table both come out as an empty list here, so tests that
  // must tell them apart compare the result with nullopt directly.
  static std::vector<std::string> ids(const std::optional<std::vector<KDMKeyValueItem>>& items) {
    std::vector<std::string> out;
    if (items)
      for (const auto& item : *items) out.push_back(item.itemId);
    return out;
  }
  static Json record(const std::string& createDate) { return Json{{"createDate", createDate}}; }
  static std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  const fs::path dir_ = dataFolder();
  const fs::path file_ = platform::environment().documentsDirectory() / kKeyValueStoreFileName;
  platform::LogCapture log_;  // failures log a warning; keep the test output quiet
};

TEST_F(KeyValueStoreTest, ReplaceMovesARowToTheEndAndRowsSurviveARestart) {
  {
    auto m = open();
    for (std::string id : {"A", "B", "C"}) ASSERT_TRUE(m->putObject(Json{{"v", id}}, id, kIllegalVehicleTable));
    // Moving the clock by 100.5 seconds lets the check after the restart show that a replaced row
    // takes the time of its last write, with the fraction kept.
    platform::environment().setNow(1466073100.5);
    ASSERT_TRUE(m->putObject(Json{{"v", "A2"}}, "A", kIllegalVehicleTable));
    EXPECT_EQ(ids(m->getAllItemsFromTable(kIllegalVehicleTable, true)), (std::vector<std::string>{"B", "C", "A"}));
  }
  auto m = open();  // a restart
  const auto items = m->getAllItemsFromTable(kIllegalVehicleTable, true);
  ASSERT_EQ(ids(items), (std::vector<std::string>{"B", "C", "A"}));
  EXPECT_EQ(items->back().itemObject, (Json{{"v", "A2"}}));
  EXPECT_DOUBLE_EQ(items->back().createdTime, 1466073100.5);
  EXPECT_EQ(m->store().getObjectById("A", kIllegalVehicleTable), (Json{{"v", "A2"}}));
  EXPECT_EQ(m->store().getObjectById("Z", kIllegalVehicleTable), std::nullopt);

  EXPECT_TRUE(m->store().deleteObjectById("B", kIllegalVehicleTable));
  // Deleting an id that has no row counts as success; false is left for real failures such as a
  // refused table.
  EXPECT_TRUE(m->store().deleteObjectById("none", kIllegalVehicleTable));
  EXPECT_EQ(ids(m->getAllItemsFromTable(kIllegalVehicleTable, true)), (std::vector<std::string>{"C", "A"}));
}

TEST_F(KeyValueStoreTest, EachWriteTrimsItsHistoryToTheNewestRows) {
  struct Case {
    const char* table;
    int writes;
    std::size_t kept;
  };
  auto m = open();
  for (const Case& c : {Case{kIllegalVehicleTable, 21, 20}, Case{kVehicleEmissionTable, 25, 20},
                        Case{kCheckCarValuationTable, 11, 10}}) {
    SCOPED_TRACE(c.table);
    for (int i = 0; i < c.writes; ++i) ASSERT_TRUE(m->putObject(Json::object(), std::to_string(i), c.table));
    const auto kept = ids(m->getAllItemsFromTable(c.table, true));
    ASSERT_EQ(kept.size(), c.kept);
    // The ids are the write numbers, so the first survivor is writes minus kept: 21 writes with 20
    // kept drop "0" and start at "1", 25 writes start at "5", and 11 writes with 10 kept start at
    // "1".
    EXPECT_EQ(kept.front(), std::to_string(c.writes - static_cast<int>(c.kept)));
    EXPECT_EQ(kept.back(), std::to_string(c.writes - 1));
  }
  // Writing a stored id again keeps the count and makes that row the newest.
  const std::string oldest = ids(m->getAllItemsFromTable(kIllegalVehicleTable, true)).front();
  // The table is full at 20 rows. If the rewrite counted as an extra row, the trim would remove a
  // row that should stay.
  ASSERT_TRUE(m->putObject(Json::object(), oldest, kIllegalVehicleTable));
  const auto after = ids(m->getAllItemsFromTable(kIllegalVehicleTable, true));
  EXPECT_EQ(after.size(), 20u);
  EXPECT_EQ(after.back(), oldest);
}

TEST_F(KeyValueStoreTest, AFailedWriteStillTrimsATableHoldingTooManyRows) {
  auto m = open();
  // 22 rows put in without the manager's trim, as a process ended between write and trim leaves
  // them.
  for (int i = 0; i < 22; ++i) ASSERT_TRUE(m->store().putObject(Json::object(), std::to_string(i), kIllegalVehicleTable));
  // The value is refused, so no row "x" appears, yet the trim still runs: 22 rows become 20 by
  // losing "0" and "1".
  EXPECT_FALSE(m->putObject(Json("bare text"), "x", kIllegalVehicleTable));
  EXPECT_EQ(m->lastWriteError(), KVStoreError::NotSerializable);
  const auto kept = ids(m->getAllItemsFromTable(kIllegalVehicleTable, true));
  ASSERT_EQ(kept.size(), 20u);
  EXPECT_EQ(kept.front(), "2");
  EXPECT_EQ(kept.back(), "21");
}

TEST_F(KeyValueStoreTest, NewestFirstIsTheLiteralBubbleSortOnCreateDate) {
  struct Case {
    const char* name;
    std::vector<Json> objects;  // in store order, ids "A", "B", ...
    std::vector<std::string> expected;
  };
  // The expected orders are those of neighbours being swapped whenever the left date is not
  // greater than the right, equal dates included. For "mixed", the first pass turns A2 B3 C2 D0
  // into B C A D, and the second swaps the equal C and A back to B A C D. With all dates equal
  // each pair is swapped, which reverses the list. A standard stable sort would give other results
  // for ties. Dates that are missing or unreadable count as 0.
  const std::vector<Case> cases = {
      // Unequal and equal dates: A keeps its place before C although both are 2.
      {"mixed", {record("2"), record("3"), record("2"), record("0")}, {"B", "A", "C", "D"}},
      {"all equal (valuations)", {Json::object(), Json::object(), Json::object()}, {"C", "B", "A"}},
      {"six-decimal texts",
       {record("1466073000.000001"), record("1466073000.000003"), record("1466073000.000002")},
       {"B", "C", "A"}},
      {"missing, not a number, not an object",
       {record("5"), Json{{"createDate", "abc"}}, Json::array({1, 2}), record("1")},
       {"A", "D", "C", "B"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<KDMKeyValueItem> items;
    for (std::size_t i = 0; i < c.objects.size(); ++i)
      items.push_back({std::string(1, static_cast<char>('A' + i)), c.objects[i], 0});
    // Every item has creation time 0, so the order can come only from the createDate inside the
    // object.
    EXPECT_EQ(ids(KDMKeyValueStoreManager::sortItems(items, false)), c.expected);
  }
}

TEST_F(KeyValueStoreTest, ReadAllSortsOnlyWhenAskedNewestFirst) {
  auto m = open();
  for (auto [id, date] : {std::pair{"A", "10"}, {"B", "30"}, {"C", "20"}})
    ASSERT_TRUE(m->putObject(record(date), id, kIllegalVehicleTable));
  // Passing false asks for newest first by createDate (30, 20, 10); passing true returns the rows
  // in the order they were written.
  EXPECT_EQ(ids(m->getAllItemsFromTable(kIllegalVehicleTable, false)), (std::vector<std::string>{"B", "C", "A"}));
  EXPECT_EQ(ids(m->getAllItemsFromTable(kIllegalVehicleTable, true)), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(KeyValueStoreTest, TablesOtherThanTheStoresOwnAreRefused) {
  auto m = open();
  ASSERT_TRUE(m->putObject(Json::object(), "kept", kIllegalVehicleTable));
  // The names include near misses that differ by one space and one that carries a second SQL
  // statement; a table name must match one of the store's own exactly.
  for (std::string table : {"", "t_illegal vehicle", " t_illegal_vehicle", "t_other",
                            "t_illegal_vehicle; DROP TABLE t_illegal_vehicle"}) {
    SCOPED_TRACE(table);
    EXPECT_FALSE(m->putObject(Json::object(), "x", table));
    EXPECT_EQ(m->lastWriteError(), KVStoreError::RefusedTable);
    EXPECT_EQ(m->getAllItemsFromTable(table, false), std::nullopt);
    // "kept" is a real id in the real table, so a lookup that fell back to that table would return
    // a row and fail here.
    EXPECT_EQ(m->store().getObjectById("kept", table), std::nullopt);
    EXPECT_FALSE(m->store().deleteObjectById("kept", table));
  }
  // Neither a stray "x" nor a dropped table or deleted row may result from the refused calls.
  EXPECT_EQ(ids(m->getAllItemsFromTable(kIllegalVehicleTable, true)), (std::vector<std::string>{"kept"}));
}

TEST_F(KeyValueStoreTest, StoreFileIsOwnerOnly) {
  auto m = open();
  ASSERT_TRUE(m->putObject(Json::object(), "x", kIllegalVehicleTable));
  struct stat info {};
  ASSERT_EQ(::stat(file_.c_str(), &info), 0);
  // The mask removes the file type bits and leaves the permissions: read and write for the owner,
  // nothing for group or others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// A brand-new file gets its tables without syncs; whatever the file was, the store that takes
// rows flushes every write (full sync), and every table is there.
TEST_F(KeyValueStoreTest, EveryOpenedStoreWritesWithFullSyncAndHasAllItsTables) {
  // SQLite reports the synchronous setting as a number, where 2 means full.
  constexpr int kFullSync = 2;
  const struct {
    const char* file;
    std::function<void(const fs::path&)> prepare;
  } cases[] = {
      {"absent", [](const fs::path&) {}},
      {"empty", [](const fs::path& f) { std::ofstream(f).flush(); }},
      {"holding rows",
       [](const fs::path& f) {
         KDMKeyValueStoreManager earlier(f, KDMKeyValueStoreManager::historyTables());
         ASSERT_TRUE(earlier.putObject(Json{{"v", 1}}, "earlier", kVehicleEmissionTable));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    fs::remove(file_);
    c.prepare(file_);
    {
      auto m = open();
      EXPECT_EQ(KeyValueStoreTestApi::pragma(m->store(), "synchronous"), kFullSync);
      for (const auto& table : KDMKeyValueStoreManager::historyTables()) {
        EXPECT_TRUE(m->putObject(Json{{"t", table.name}}, "x", table.name)) << table.name;
      }
    }
    // The second opening finds the tables already made, so the sync setting is checked on both the
    // creating and the plain opening path.
    auto reopened = open();
    EXPECT_EQ(KeyValueStoreTestApi::pragma(reopened->store(), "synchronous"), kFullSync);
    for (const auto& table : KDMKeyValueStoreManager::historyTables()) {
      EXPECT_EQ(reopened->store().getObjectById("x", table.name), (Json{{"t", table.name}})) << table.name;
    }
  }
  // The capture has been running since the fixture was built, so this covers all three cases: an
  // absent or empty file is a normal start and gives no store warning.
  EXPECT_FALSE(log_.contains("key-value store"));
}

TEST_F(KeyValueStoreTest, CorruptJsonRowComesBackAsItsTextAndTheRestStaysReadable) {
  auto m = open();
  ASSERT_TRUE(m->putObject(record("5"), "good", kVehicleEmissionTable));
  // Raw SQL is needed because putObject stores only valid JSON. The text breaks off after the 9,
  // and that 9 must not be taken as a date, since the row does not parse.
  ASSERT_TRUE(KeyValueStoreTestApi::execute(m->store(),
      "INSERT INTO t_vehicle_emission (id, json, createdTime) VALUES ('bad', '{\"createDate\": \"9', '1')"));
  ASSERT_TRUE(m->putObject(record("7"), "fragment", kVehicleEmissionTable));
  // The row is first written normally and then changed in place, so it stays third in store order.
  // Its new text is valid JSON, but a bare string instead of an object.
  ASSERT_TRUE(KeyValueStoreTestApi::execute(m->store(), "UPDATE t_vehicle_emission SET json = '\"text\"' WHERE id = 'fragment'"));

  const auto items = m->getAllItemsFromTable(kVehicleEmissionTable, false);
  // Store order is good, bad, fragment with dates 5, 0, 0. The sort swaps the two equal
  // neighbours, so "fragment" comes before "bad".
  ASSERT_EQ(ids(items), (std::vector<std::string>{"good", "fragment", "bad"}));  // both read as date 0
  EXPECT_EQ((*items)[2].itemObject, Json("{\"createDate\": \"9"));
  EXPECT_EQ((*items)[1].itemObject, Json("text"));
  // Lookup by id treats text that does not parse as no row, while the list above still returns it
  // as text.
  EXPECT_EQ(m->store().getObjectById("bad", kVehicleEmissionTable), std::nullopt);
  EXPECT_EQ(m->store().getObjectById("fragment", kVehicleEmissionTable), Json("text"));
  EXPECT_EQ(m->store().getObjectById("good", kVehicleEmissionTable), record("5"));
}

TEST_F(KeyValueStoreTest, ObjectsThatAreNotJsonDocumentsAreNotStored) {
  auto m = open();
  // The first two are bare values, not documents. The last two are objects holding something JSON
  // cannot express: bytes that are not UTF-8, and a number that is NaN.
  for (const Json& object : {Json("bare text"), Json(3), Json{{"name", std::string("\xff\xfe")}},
                             Json{{"price", std::nan("")}}}) {
    EXPECT_FALSE(m->putObject(object, "x", kIllegalVehicleTable));
    EXPECT_EQ(m->lastWriteError(), KVStoreError::NotSerializable);
  }
  EXPECT_EQ(m->getAllItemsFromTable(kIllegalVehicleTable, true)->size(), 0u);
}

TEST_F(KeyValueStoreTest, ALockedStoreFailsWritesKeepsRowsAndRecovers) {
  auto m = open();
  ASSERT_TRUE(m->putObject(Json{{"v", 1}}, "A", kIllegalVehicleTable));

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
  // The second connection holds the exclusive lock until its COMMIT, so the manager can neither
  // write nor read in between.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_FALSE(m->putObject(Json{{"v", 2}}, "B", kIllegalVehicleTable));
  EXPECT_EQ(m->lastWriteError(), KVStoreError::Locked);
  // A locked store gives nullopt instead of an empty list, so a caller does not take it for an
  // empty history.
  EXPECT_EQ(m->getAllItemsFromTable(kIllegalVehicleTable, true), std::nullopt);
  EXPECT_EQ(m->store().lastError(), KVStoreError::Locked);
  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);

  // The same manager works again without being reopened. "B" was refused, not queued, so only "A"
  // and "C" are there.
  EXPECT_TRUE(m->putObject(Json{{"v", 3}}, "C", kIllegalVehicleTable));
  EXPECT_EQ(ids(m->getAllItemsFromTable(kIllegalVehicleTable, true)), (std::vector<std::string>{"A", "C"}));
}

TEST_F(KeyValueStoreTest, ReadOnlyOrFullStoreRefusesWritesAndKeepsEveryRow) {
  struct Case {
    const char* name;
    std::function<void(KDMKeyValueStore&)> fault;
    KVStoreError error;
  };
  const std::vector<Case> cases = {
      {"read-only", [](KDMKeyValueStore& s) { KeyValueStoreTestApi::setReadOnly(s, true); }, KVStoreError::ReadOnly},
      {"full", [](KDMKeyValueStore& s) { KeyValueStoreTestApi::setMaxPageCount(s, 1); }, KVStoreError::Full},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    fs::remove(file_, ec);
    auto m = open();
    ASSERT_TRUE(m->putObject(Json{{"v", "a"}}, "A", kIllegalVehicleTable));
    c.fault(m->store());
    // A small row could still fit into free space in pages the file already has; 64 KB cannot, so
    // the page limit is really reached.
    const Json big = {{"v", std::string(64 * 1024, 'x')}};
    EXPECT_FALSE(m->putObject(big, "B", kIllegalVehicleTable));
    EXPECT_EQ(m->lastWriteError(), c.error);
    // Replacing a stored id must be all or nothing: when the new value cannot be written, the old
    // row has to remain with its old value.
    EXPECT_FALSE(m->putObject(big, "A", kIllegalVehicleTable));
    EXPECT_EQ(m->store().getObjectById("A", kIllegalVehicleTable), (Json{{"v", "a"}}));
    EXPECT_EQ(ids(m->getAllItemsFromTable(kIllegalVehicleTable, true)), (std::vector<std::string>{"A"}));
  }
}

TEST_F(KeyValueStoreTest, AnotherStoreRunsOnTheSameCodeWithoutTrimming) {
  KDMKeyValueStoreManager cities(platform::environment().documentsDirectory() / "center_city.db",
                                 {{"t_center_city", std::nullopt}});
  // The table was registered without a limit, so all 30 rows stay, more than either history limit
  // of 20 or 10 would allow.
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(cities.putObject(Json::array({i}), std::to_string(i), "t_center_city"));
  EXPECT_EQ(cities.getAllItemsFromTable("t_center_city", true)->size(), 30u);
  // A manager accepts only the tables it was given; a history table name that is valid for the
  // other store is refused here.
  EXPECT_FALSE(cities.putObject(Json::object(), "x", kIllegalVehicleTable));
}

TEST_F(KeyValueStoreTest, SharedInstanceLivesInTheDocumentsFolderAndSurvivesARestart) {
  {
    ScopedAppContext process;
    auto& shared = KDMKeyValueStoreManager::sharedInstance();
    EXPECT_EQ(shared.store().file(), file_);
    ASSERT_TRUE(shared.putObject(Json::object(), "x", kCheckCarValuationTable));
  }
  // The first context has ended by now, so the row must come from the file and not from an
  // instance still in memory.
  ScopedAppContext restarted;
  auto& shared = KDMKeyValueStoreManager::sharedInstance();
  EXPECT_EQ(ids(shared.getAllItemsFromTable(kCheckCarValuationTable, true)), (std::vector<std::string>{"x"}));
}

// ---- records -------------------------------------------------------------------------------

TEST_F(KeyValueStoreTest, TheBaseRecordIsOneRowUnderItsClassName) {
  // The id is the key under which the row is saved, so changing this text would leave rows already
  // stored under it unfound.
  EXPECT_EQ(KDMKeyValueStoreModel().storeId(), "KDMKeyValueStoreModel");
}

}  // namespace
}  // namespace app::test
