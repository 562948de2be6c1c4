// What the store's tests need of its insides: a store on read-only media, a full disk, and raw
// rows written past the store's own checks (a corrupt row, an old database).
#pragma once

#include <sqlite3.h>

#include <mutex>
#include <string>

#include "core/store/KeyValueStore.h"

namespace app::test {

class KeyValueStoreTestApi {
 public:
  // Reopens the file read-only (or writable again): every write then fails as on read-only media.
  static void setReadOnly(KDMKeyValueStore& store, bool readOnly) {
    std::lock_guard lock(store.mutex_);
    store.readOnly_ = readOnly;
    store.closeLocked();
    store.openLocked();
  }
  // Caps the database at `pages` pages, so writes fail as on a full disk.
  static bool setMaxPageCount(KDMKeyValueStore& store, int pages) {
    return execute(store, "PRAGMA max_page_count = " + std::to_string(pages));
  }
  // The open connection's integer pragma (its sync level, say); -1 when closed or unreadable.
  static int pragma(KDMKeyValueStore& store, const std::string& name) {
    std::lock_guard lock(store.mutex_);
    if (store.db_ == nullptr) return -1;
    sqlite3_stmt* stmt = nullptr;
    int value = -1;
    if (sqlite3_prepare_v2(store.db_, ("PRAGMA " + name).c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
      value = sqlite3_column_int(stmt, 0);
    }
    sqlite3_finalize(stmt);
    return value;
  }
  // Runs raw SQL on the open connection.
  static bool execute(KDMKeyValueStore& store, const std::string& sql) {
    std::lock_guard lock(store.mutex_);
    if (store.db_ == nullptr) return false;
    return sqlite3_exec(store.db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  }
};

}  // namespace app::test
