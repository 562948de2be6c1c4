// A stored row nested past the JSON limit (written by another build, or damaged) reads as a row
// whose JSON does not parse: missing by id, its text in the list.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>

#include "core/store/KeyValueStore.h"
#include "tests/support/AppTestBase.h"

namespace app::test {
namespace {

using platform::Json;

std::string nestedArrays(std::size_t depth) { return std::string(depth, '[') + "1" + std::string(depth, ']'); }

class DeepStoredRowTest : public AppTestBase {
 protected:
  const std::filesystem::path folder_ = dataFolder();
};

TEST_F(DeepStoredRowTest, DeepStoredRowReadsAsMissingAndAsItsText) {
  const auto file = folder_ / "deep.db";
  { KDMKeyValueStore store(file, {"history"}); }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  const std::string deep = nestedArrays(100000);
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO history (id, json, createdTime) values ('d', ?, 1)", -1, &stmt, nullptr),
            SQLITE_OK);
  sqlite3_bind_text(stmt, 1, deep.data(), static_cast<int>(deep.size()), SQLITE_TRANSIENT);
  EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
  sqlite3_finalize(stmt);
  sqlite3_close(db);

  KDMKeyValueStore store(file, {"history"});
  EXPECT_EQ(store.getObjectById("d", "history"), std::nullopt);
  auto all = store.getAllItemsFromTable("history");
  ASSERT_TRUE(all);
  ASSERT_EQ(all->size(), 1u);
  EXPECT_EQ((*all)[0].itemObject, Json(deep));
}

}  // namespace
}  // namespace app::test
