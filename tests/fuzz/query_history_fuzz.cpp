// Arbitrary rows in the lookup histories' store (the car-emission and traffic-violation lookups
// a dealer made), read back as the history pages read them: every row of each table, each by its
// id, each record read into its history's model and its row's texts (the car's name, the day of
// the lookup). Whatever another version of the app or a damaged file left there, nothing crashes.
//
// The input is rows, one a line: "TABLE<TAB>ID<TAB>JSON<TAB>CREATED", TABLE "e" (emission) or
// anything else (violations); a missing field is empty.
#include <sqlite3.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/store/KeyValueStore.h"
#include "core/store/KeyValueStoreManager.h"
#include "lookups/EmissionHistoryViewController.h"
#include "lookups/IllegalVehicleStoreModel.h"
#include "lookups/SearchIllegalHistoryViewController.h"
#include "lookups/VehicleEmissionStoreModel.h"

namespace {

std::vector<std::string> fieldsOf(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t from = 0;
  for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos && fields.size() < 3; from = tab + 1) {
    fields.push_back(line.substr(from, tab - from));
  }
  fields.push_back(line.substr(from));
  fields.resize(4);
  return fields;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("query-history-fuzz-" + std::to_string(getpid()) + ".sqlite");
  const std::vector<std::string> tables = {app::kVehicleEmissionTable, app::kIllegalVehicleTable};
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  {
    // The tables as the store makes them, and the rows as they are, written beside it.
    app::KDMKeyValueStore made(file, tables);
  }
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return sqlite3_close(db), 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  for (std::size_t from = 0; from < input.size();) {
    std::size_t end = input.find('\n', from);
    if (end == std::string::npos) end = input.size();
    const auto fields = fieldsOf(input.substr(from, end - from));
    from = end + 1;
    const std::string table = fields[0] == "e" ? app::kVehicleEmissionTable : app::kIllegalVehicleTable;
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, ("INSERT OR REPLACE INTO " + table + " VALUES (?, ?, ?)").c_str(), -1, &insert, nullptr);
    for (int at = 0; at < 3; ++at) sqlite3_bind_text(insert, at + 1, fields[at + 1].data(), static_cast<int>(fields[at + 1].size()), SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_finalize(insert);
  }
  sqlite3_close(db);

  app::KDMKeyValueStore store(file, tables);
  for (const auto& table : tables) {
    for (const auto& item : store.getAllItemsFromTable(table).value_or(std::vector<app::KDMKeyValueItem>{})) {
      (void)store.getObjectById(item.itemId, table);
      if (table == app::kVehicleEmissionTable) {
        (void)app::EmissionHistoryViewController::carModelNameOf(item.itemObject);
        app::VehicleEmissionStoreModel record;
        record.reflectDataFromJsonObject(item.itemObject);
      } else {
        app::IllegalVehicleStoreModel record;
        record.reflectDataFromJsonObject(item.itemObject);
        (void)app::SearchIllegalHistoryViewController::dateText(record.createDate);
      }
    }
  }
  return 0;
}
