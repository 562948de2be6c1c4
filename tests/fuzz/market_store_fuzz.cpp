// Arbitrary rows as the demo marketplace's state file: every part it names read back through
// MarketStore's restore into a seeded marketplace, then saved again (every part written out of
// what was read). A damaged file is refused with a message; nothing may crash, whatever the file
// holds, here or later in the live sales' own thread that runs on what was read.
//
// The input is the file's rows, each a line "=NAME" (a part's text follows) or "+PART LIST KEY" (a
// record of a list kept in rows follows), the text running to the next such line.
#include <sqlite3.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "demo/MarketStore.h"
#include "demo/Server.h"

namespace {

struct Row {
  bool part = true;
  std::vector<std::string> names;  // NAME, or PART LIST KEY
  std::string text;
};

std::vector<Row> rowsOf(const std::string& input) {
  std::vector<Row> rows;
  std::size_t at = 0;
  while (at < input.size()) {
    std::size_t end = input.find('\n', at);
    if (end == std::string::npos) end = input.size();
    const std::string line = input.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && (line[0] == '=' || line[0] == '+')) {
      Row row;
      row.part = line[0] == '=';
      std::string rest = line.substr(1);
      for (int i = 0; i < (row.part ? 0 : 2); ++i) {
        const auto space = rest.find(' ');
        row.names.push_back(rest.substr(0, space));
        rest = space == std::string::npos ? "" : rest.substr(space + 1);
      }
      row.names.push_back(rest);
      rows.push_back(std::move(row));
    } else if (!rows.empty()) {
      rows.back().text += line + "\n";
    }
  }
  return rows;
}

bool writeFile(const std::string& path, const std::vector<Row>& rows) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return sqlite3_close(db), false;
  sqlite3_exec(db,
               "CREATE TABLE market_state (name TEXT PRIMARY KEY, state TEXT NOT NULL);"
               "CREATE TABLE market_records (part TEXT NOT NULL, list TEXT NOT NULL, key TEXT NOT NULL,"
               " record TEXT NOT NULL, PRIMARY KEY (part, list, key));BEGIN",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* part = nullptr;
  sqlite3_stmt* record = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO market_state VALUES (?, ?)", -1, &part, nullptr);
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO market_records VALUES (?, ?, ?, ?)", -1, &record, nullptr);
  for (const auto& row : rows) {
    sqlite3_stmt* insert = row.part ? part : record;
    sqlite3_reset(insert);
    int at = 1;
    for (const auto& name : row.names) sqlite3_bind_text(insert, at++, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, at, row.text.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(insert);
  }
  sqlite3_finalize(part);
  sqlite3_finalize(record);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  return sqlite3_close(db) == SQLITE_OK;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One marketplace for the whole run, as demo-market makes it; it takes no connection.
  static auto server = [] {
    auto made = std::make_unique<demo::Server>(demo::Server::Options{0, {}, /*serveAtOnce=*/false});
    demo::applySeed(*made, "default");
    return made;
  }();
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("market-store-fuzz-" + std::to_string(getpid()) + ".sqlite")).string();
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  if (!writeFile(path, rowsOf(std::string(reinterpret_cast<const char*>(data), size)))) return 0;
  std::string error;
  auto store = demo::MarketStore::open(path, error);
  if (!store) return 0;
  if (store->restore(*server).empty()) store->save(*server);
  return 0;
}
