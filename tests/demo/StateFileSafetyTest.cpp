// Every value of the demo marketplace's state file is safe wherever it is used: a number is read
// whole or refused, a figure or count the marketplace could not have written is refused as damaged,
// a moment far off is served as the furthest an int tells, and a file whose tables are another
// program's is refused. A deposit's records are kept one row each (a file with a ledger as one row
// is still read), and a file mostly free is compacted.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "demo/CoreEndpoints.h"
#include "demo/MarketStore.h"
#include "demo/MoneyEndpoints.h"
#include "demo/Server.h"
#include "demo/Snapshot.h"

namespace demo::state_file_safety_test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// A file of its own for each test, removed after it.
class TempFile {
 public:
  TempFile() : path_(fs::temp_directory_path() / ("state-file-safety-" + std::to_string(getpid()) + "-" + std::to_string(++made_) + ".sqlite")) {
    fs::remove(path_);
  }
  ~TempFile() {
    std::error_code ignored;
    fs::remove(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  static inline int made_ = 0;
  fs::path path_;
};

void runSql(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int result = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  const std::string why = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(result, SQLITE_OK) << why;
}

struct Numbers {
  int price = 0;
  std::int64_t fen = 0;
  std::uint64_t count = 0;
  std::optional<int> seconds;
  std::vector<int> list;
};
constexpr auto kNumberMembers = [](auto& numbers, auto&& member) {
  member("price", numbers.price);
  member("fen", numbers.fen);
  member("count", numbers.count);
  member("seconds", numbers.seconds);
  member("list", numbers.list);
};

TEST(StoredNumbers, AreReadWholeOrRefused) {
  struct Case {
    const char* stored;
    bool read;
  };
  const Case cases[] = {
      {R"({"price": 7})", true},
      {R"({"price": 7.0})", true},
      {R"({"price": -2147483648, "fen": -9223372036854775808})", true},
      {R"({"count": 18446744073709551615})", true},
      {R"({"seconds": null})", true},
      {R"({"price": 8589935592})", false},           // 2^33 + 1000: not an int
      {R"({"price": 1.5})", false},                  // not whole
      {R"({"price": 2147483648.0})", false},         // one past an int, as a double
      {R"({"fen": 18446744073709551615})", false},   // 2^64 - 1 in an int64_t
      {R"({"fen": 9.3e18})", false},
      {R"({"count": -1})", false},
      {R"({"seconds": 4294967296})", false},         // within an optional
      {R"({"list": [1, 2.5]})", false},              // within a list
      {R"({"price": "7"})", false},
      {R"({"price": true})", false},
  };
  for (const auto& c : cases) {
    Numbers numbers;
    bool read = true;
    try {
      snapshot::read(json::parse(c.stored), numbers, kNumberMembers);
    } catch (const std::exception&) {
      read = false;
    }
    EXPECT_EQ(read, c.read) << c.stored;
  }
  Numbers numbers;
  snapshot::read(json::parse(R"({"price": 7.0, "count": 18446744073709551615, "seconds": 3, "list": [4]})"), numbers, kNumberMembers);
  EXPECT_EQ(numbers.price, 7);
  EXPECT_EQ(numbers.count, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(numbers.seconds, 3);
  EXPECT_EQ(numbers.list, std::vector<int>{4});
  // Written and read back as it was.
  Numbers back;
  snapshot::read(snapshot::write(numbers, kNumberMembers), back, kNumberMembers);
  EXPECT_EQ(back.count, numbers.count);
  EXPECT_EQ(back.seconds, numbers.seconds);
}

TEST(StoredNumbers, ServedAsAnIntAreTheNearestInt) {
  constexpr int most = std::numeric_limits<int>::max();
  constexpr int least = std::numeric_limits<int>::min();
  const std::pair<double, int> cases[] = {{12.7, 12}, {-12.7, -12}, {3e9, most}, {9e10, most}, {-9e10, least},
                                          {INFINITY, most}, {-INFINITY, least}, {NAN, 0}};
  for (const auto& [value, served] : cases) EXPECT_EQ(snapshot::toInt(value), served) << value;
}

// A part of a seeded marketplace, saved, changed at `at` to `value`, and loaded back.
struct Damage {
  const char* part;
  const char* at;
  json value;
};

TEST(StoredParts, AValueTheMarketplaceCouldNotHaveWrittenIsRefused) {
  const Damage cases[] = {
      {"money", "/ledgers/demo/availableFen", 9223372036854775807LL},
      {"money", "/ledgers/demo/availableFen", -500000},
      {"money", "/ledgers/demo/frozenFen", 18446744073709551615ULL},
      {"money", "/ledgers/demo/frozenFen", 1.5},
      {"money", "/orders/x/amountFen", -9223372036854775807LL - 1},
      {"money", "/orderCounter", 18446744073709551615ULL},
      {"money", "/recordCounter", -1},
      {"money", "/ledgerRecords/demo#0000000000", {{"billAmount", 5}}},
      {"money", "/ledgerRecords/demo#0000000000", {{"billAmount", "20000000000"}}},
      {"money", "/ledgerRecords/nobody#0000000000", {{"billAmount", "1"}}},
      {"money", "/ledgerRecords/demo", {{"billAmount", "1"}}},
      {"core", "/sessionCounter", 18446744073709551615ULL},
      {"core", "/sessionCounter", 2.5},
      {"coupons", "/couponCounter", 18446744073709551615ULL},
      {"coupons", "/loginRemaining", 4294967336LL},
      {"coupons", "/loginRemaining", -3},
      {"coupons", "/loginRemaining", 1.5},
  };
  Server server(Server::Options{0, {}, false});
  ASSERT_TRUE(applySeed(server, "default"));
  for (const auto& c : cases) {
    for (const auto& part : server.stateParts()) {
      if (part.name != c.part) continue;
      json state = part.save();
      if (std::string(c.part) == "money") state["ledgers"]["demo"] = {{"availableFen", 0}, {"frozenFen", 0}};
      state[json::json_pointer(c.at)] = c.value;
      EXPECT_ANY_THROW(part.load(state)) << c.part << " " << c.at << " " << c.value.dump();
      // What the seed wrote is read as it was.
      EXPECT_NO_THROW(part.load(part.save())) << c.part;
    }
  }
}

// The demo dealer's deposit records (newest first) as the marketplace keeps them.
std::vector<json> recordsOf(const StatePart& money) {
  std::vector<json> records;
  const json kept = money.save().value("ledgerRecords", json::object());
  for (const auto& [key, record] : kept.items())
    if (key.starts_with("demo#")) records.insert(records.begin(), record);
  return records;
}

// Runs `check` on each row of the file's money part: its list, key and text.
void eachMoneyRow(const fs::path& file, const std::function<void(const std::string&, const std::string&, const json&)>& check) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* select = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT list, key, record FROM market_records WHERE part = 'money'", -1, &select, nullptr), SQLITE_OK);
  while (sqlite3_step(select) == SQLITE_ROW) {
    auto text = [&](int column) { return std::string(reinterpret_cast<const char*>(sqlite3_column_text(select, column))); };
    check(text(0), text(1), json::parse(text(2)));
  }
  sqlite3_finalize(select);
  sqlite3_close(db);
}

TEST(StoredDeposits, EachRecordIsARowOfItsOwnAndALedgerKeptWholeIsStillRead) {
  TempFile file;
  // A file of an earlier run: the demo dealer's ledger one row, its records inside it.
  const json older = {{"billAmount", "20000"}, {"guaFundBillType", 1}, {"id", "1"}, {"currActiveBalance", "20000"}};
  const json newer = {{"billAmount", "-2000"}, {"guaFundBillType", 2}, {"id", "2"}, {"currActiveBalance", "18000"}};
  const json ledger = {{"availableFen", 1800000}, {"frozenFen", 200000}, {"loaded", true}, {"holds", {"x"}}, {"records", {newer, older}}};
  const json money = {{"ledgers", {{"demo", ledger}}}, {"orders", json::object()}, {"orderCounter", 0}, {"recordCounter", 2}};
  runSql(file.path(), "CREATE TABLE market_state (name TEXT PRIMARY KEY, state TEXT NOT NULL);"
                      "INSERT INTO market_state VALUES ('money', '" + money.dump() + "')");
  // Read as it was, written as rows, and read back from them as it was.
  for (const char* run : {"from the ledger's row", "from the rows"}) {
    {
      std::string error;
      auto store = MarketStore::open(file.path().string(), error);
      ASSERT_TRUE(store) << error;
      Server server(Server::Options{0, {}, false});
      ASSERT_TRUE(applySeed(server, "default"));
      ASSERT_EQ(store->restore(server), "");
      const auto parts = server.stateParts();
      const auto part = std::find_if(parts.begin(), parts.end(), [](const StatePart& each) { return each.name == "money"; });
      ASSERT_NE(part, parts.end());
      EXPECT_EQ(recordsOf(*part), (std::vector<json>{newer, older})) << run;
      ASSERT_TRUE(part->version) << "the deposits are written only when they moved";
      const auto version = part->version();
      ASSERT_EQ(store->save(server), "");
      EXPECT_EQ(part->version(), version) << "a save moves nothing";
    }
    // Each record is a row of its own, keyed by its place from the oldest; the ledger's row holds none.
    std::map<std::string, json> records;
    eachMoneyRow(file.path(), [&](const std::string& list, const std::string& key, const json& row) {
      if (list == "/ledgerRecords") records[key] = row;
      if (list == "/ledgers") {
        EXPECT_FALSE(row.contains("records")) << row.dump();
      }
    });
    EXPECT_EQ(records, (std::map<std::string, json>{{"demo#0000000000", older}, {"demo#0000000001", newer}})) << run;
  }
}

TEST(StoredFiles, AStateTableOfOtherColumnsIsAnotherProgramsFile) {
  for (const char* schema :
       {"CREATE TABLE market_state (name TEXT PRIMARY KEY, state TEXT NOT NULL, owner TEXT NOT NULL)",
        "CREATE TABLE market_state (id INTEGER PRIMARY KEY, body BLOB)",
        "CREATE TABLE market_state (name TEXT PRIMARY KEY, state TEXT NOT NULL);"
        "CREATE TABLE market_records (part TEXT, list TEXT, key TEXT, record TEXT, seen INTEGER)"}) {
    TempFile file;
    runSql(file.path(), schema);
    std::string error;
    const auto store = MarketStore::open(file.path().string(), error);
    EXPECT_FALSE(store) << schema;
    EXPECT_NE(error.find("not the demo marketplace's"), std::string::npos) << error;
  }
}

TEST(StoredFiles, AreCompactedWhenMostlyFree) {
  TempFile file;
  std::string error;
  auto store = MarketStore::open(file.path().string(), error);
  ASSERT_TRUE(store) << error;
  Server server(Server::Options{0, {}, false});
  // A part of many records, and then of none: their pages are left free.
  auto items = std::make_shared<json>(json::object());
  server.keepState({"items", [items] { return json{{"items", *items}}; }, [items](const json& state) { *items = state.at("items"); },
                    {}, {{"/items"}}});
  for (int i = 0; i < 2000; ++i) (*items)["item" + std::to_string(i)] = std::string(1000, 'x');
  ASSERT_EQ(store->save(server), "");
  const auto full = fs::file_size(file.path());
  *items = json::object();
  ASSERT_EQ(store->save(server), "");
  EXPECT_LT(fs::file_size(file.path()), full / 4) << "a file of " << full << " bytes mostly free";
}

}  // namespace
}  // namespace demo::state_file_safety_test
