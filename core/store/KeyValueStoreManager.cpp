/*
 * Keeps each history table bounded and hands its rows out in one of two orders. A write goes to
 * the table store; the same call then reads the table back and deletes the surplus from the front,
 * which relies on reads returning rows in the order of their last write. Reading either passes
 * that order through or sorts by the date held inside each row's JSON.
 */
#include "core/store/KeyValueStoreManager.h"

#include <utility>

#include "core/store/KDMKeyValueStoreModel.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/Text.h"

namespace app {
namespace {

std::vector<std::string> namesOf(const std::vector<KDMStoreTable>& tables) {
  std::vector<std::string> names;
  for (const auto& t : tables) names.push_back(t.name);
  return names;
}

std::filesystem::path sharedStoreFile() {
  return platform::environment().documentsDirectory() / kKeyValueStoreFileName;
}

// The date comes from the record inside the JSON, not from the row's own createdTime; a record
// without one counts as 0 and so sorts as the oldest.
double createDateOf(const KDMKeyValueItem& item) {
  KDMKeyValueStoreModel record;
  record.reflectDataFromJsonObject(item.itemObject);
  return record.createDate ? platform::doubleValue(*record.createDate) : 0;
}

}  // namespace

// The names are read from the member tables_, since the parameter has been moved from by then.
// This needs tables_ to stay declared before store_ in the class.
KDMKeyValueStoreManager::KDMKeyValueStoreManager(std::filesystem::path file,
                                                 std::vector<KDMStoreTable> tables)
    : tables_(std::move(tables)), store_(std::move(file), namesOf(tables_)) {}

// The path is worked out once, on the first call; a later change of documents folder takes effect
// only through resetSharedInstance().
KDMKeyValueStoreManager& KDMKeyValueStoreManager::sharedInstance() {
  static KDMKeyValueStoreManager shared(sharedStoreFile(), historyTables());
  return shared;
}

void KDMKeyValueStoreManager::resetSharedInstance() {
  sharedInstance().store().reopen(sharedStoreFile());
}

std::vector<KDMStoreTable> KDMKeyValueStoreManager::historyTables() {
  return {{kIllegalVehicleTable, 20}, {kVehicleEmissionTable, 20}, {kCheckCarValuationTable, 10}};
}

// None stands both for a table without a limit and for an unknown name, so putObject trims in
// neither case.
std::optional<std::size_t> KDMKeyValueStoreManager::keepRowsOf(const std::string& table) const {
  for (const auto& t : tables_)
    if (t.name == table) return t.keepRows;
  return std::nullopt;
}

bool KDMKeyValueStoreManager::putObject(const platform::Json& object, const std::string& objectId,
                                        const std::string& table) {
  // The trim follows every write, failed or not: a failed write changes nothing, but the table may
  // still hold more rows than it keeps (a process ended between a write and its trim, or an
  // earlier installation kept more), and those are trimmed all the same.
  const bool written = store_.putObject(object, objectId, table);
  // Saved before the trim, whose reads and deletes overwrite the store's lastError().
  lastWriteError_ = store_.lastError();
  if (auto keep = keepRowsOf(table)) clearRedundantDataForTable(table, *keep);
  return written;
}

void KDMKeyValueStoreManager::clearRedundantDataForTable(const std::string& table, std::size_t tableSize) {
  const auto items = store_.getAllItemsFromTable(table);
  // This return also protects the unsigned subtraction below, which would wrap round if the table
  // held fewer rows than the limit.
  if (!items || items->size() <= tableSize) return;
  const std::size_t surplus = items->size() - tableSize;
  // With 22 rows and a limit of 20 the surplus is 2, so rows 0 and 1, the longest unwritten, go.
  // The loop walks a copy already read, so deleting does not shift the indexes. A row that fails
  // to delete stays until a later trim.
  for (std::size_t i = 0; i < surplus; ++i) store_.deleteObjectById((*items)[i].itemId, table);
}

std::optional<std::vector<KDMKeyValueItem>> KDMKeyValueStoreManager::getAllItemsFromTable(
    const std::string& table, bool sortedByDate) {
  auto items = store_.getAllItemsFromTable(table);
  if (!items || sortedByDate) return items;
  return sortItems(std::move(*items), false);
}

std::vector<KDMKeyValueItem> KDMKeyValueStoreManager::sortItems(std::vector<KDMKeyValueItem> items,
                                                                bool dateAscending) {
  std::vector<std::pair<double, KDMKeyValueItem>> dated;
  dated.reserve(items.size());
  for (auto& item : items) {
    // Each date is parsed once here, before the item is moved away, so the comparisons below need
    // not read the JSON again.
    const double date = createDateOf(item);
    dated.emplace_back(date, std::move(item));
  }
  // Each pass carries the item that belongs last to index i. Descending, dates 5a, 5b, 9 become
  // 5b, 9, 5a after the first pass and 9, 5b, 5a after the second, so the equal pair ends up
  // reversed. Zero or one item skips the loop.
  for (std::size_t i = dated.size(); i-- > 1;) {
    for (std::size_t j = 0; j < i; ++j) {
      const bool exchange = dateAscending ? dated[j].first >= dated[j + 1].first
                                          : dated[j].first <= dated[j + 1].first;
      if (exchange) std::swap(dated[j], dated[j + 1]);
    }
  }
  items.clear();
  for (auto& [date, item] : dated) items.push_back(std::move(item));
  return items;
}

}  // namespace app
