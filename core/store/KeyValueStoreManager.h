// The store of query histories: the traffic-violation, emission and valuation lookups keep their
// recent queries here, one JSON row per record id. A write under an id already stored replaces
// the row and makes it the newest; after each write only the newest rows of a history remain
// (20, 20 and 10).
//
// The manager is parameterised by file and tables, so other small stores (the centre-city
// store: "center_city.db" with "t_center_city", kept whole) run on the same code.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/store/KeyValueStore.h"

namespace app {

inline constexpr const char* kKeyValueStoreFileName = "key_value_store.db";
inline constexpr const char* kIllegalVehicleTable = "t_illegal_vehicle";
inline constexpr const char* kVehicleEmissionTable = "t_vehicle_emission";
inline constexpr const char* kCheckCarValuationTable = "t_checkCar_valuation";

struct KDMStoreTable {
  std::string name;
  std::optional<std::size_t> keepRows;  // none: never trimmed
};

class KDMKeyValueStoreManager {
 public:
  // Opens `file` and creates the tables that do not exist yet.
  KDMKeyValueStoreManager(std::filesystem::path file, std::vector<KDMStoreTable> tables);

  // The histories' store at "<documents>/key_value_store.db", made on first use.
  static KDMKeyValueStoreManager& sharedInstance();
  // Tests: opens the shared store anew under the environment's current documents folder, as a
  // restart of the app would. References to sharedInstance() stay valid.
  static void resetSharedInstance();
  // The three history tables with their row limits.
  static std::vector<KDMStoreTable> historyTables();

  // The table store, for direct reads and deletes by id.
  KDMKeyValueStore& store() { return store_; }

  // Writes the row (replacing one with the same id) and trims the table to its limit, also after
  // a failed write. False when the write fails (the row is then not changed); lastWriteError()
  // tells why, while store().lastError() tells how the trim went.
  bool putObject(const platform::Json& object, const std::string& objectId, const std::string& table);
  // The outcome of the last putObject's write (None after a success).
  KVStoreError lastWriteError() const { return lastWriteError_; }
  // Deletes the rows written longest ago until at most `tableSize` remain.
  void clearRedundantDataForTable(const std::string& table, std::size_t tableSize);
  // Every row: with `sortedByDate` false newest first by the records' "createDate"; with true in
  // the order of their last write, oldest first. None when the read fails or the table is refused.
  std::optional<std::vector<KDMKeyValueItem>> getAllItemsFromTable(const std::string& table,
                                                                   bool sortedByDate);
  // Bubble sort by each item's "createDate" (missing or not a number: 0). Descending exchanges a
  // pair whenever the first date is not later than the second, so equal dates do not keep their
  // order; ascending is the mirror image.
  static std::vector<KDMKeyValueItem> sortItems(std::vector<KDMKeyValueItem> items, bool dateAscending);

 private:
  std::optional<std::size_t> keepRowsOf(const std::string& table) const;

  std::vector<KDMStoreTable> tables_;
  KDMKeyValueStore store_;
  KVStoreError lastWriteError_ = KVStoreError::None;
};

}  // namespace app
