// A key-value table store over one SQLite file: each table holds rows of an id, a JSON text and
// the time of writing. Installations already on devices wrote these files, so the table layout
// and the statements are fixed; reads come back in rowid order, which is the order of the last
// write (REPLACE gives the row a new rowid).
//
// A store knows its tables up front and refuses any other name, so a table name never reaches
// SQL unless it is one of them. Failures are reported (false or none, and lastError()), never
// thrown; a failed write leaves the table as it was. A file that is damaged (not a database, cut
// short, a page overwritten, a folder in its place) is set aside next to itself (".corrupt") with
// one logged warning and the store starts empty, so the histories work again. The file is
// owner-only (0600).
//
// Every statement runs to completion under one lock, one at a time: the store may be used from
// any thread.
#pragma once

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Environment.h"
#include "platform/foundation/Json.h"

struct sqlite3;

namespace app {

namespace test {
class KeyValueStoreTestApi;
}  // namespace test


// One row as the read-all statement gives it.
struct KDMKeyValueItem {
  std::string itemId;
  // The json text parsed (fragments allowed); the text itself when it does not parse.
  platform::Json itemObject;
  platform::TimeInterval createdTime = 0;  // seconds since 1970
};

enum class KVStoreError {
  None,
  RefusedTable,     // empty, holds a space, or not one of the store's tables
  NotSerializable,  // the object cannot be written as JSON
  NotOpen,          // the file could not be opened or is not a database
  NotADatabase,
  Locked,           // another connection holds the database
  ReadOnly,
  Full,             // disk or database size limit reached
  Failed,           // any other SQLite failure
};

const char* describe(KVStoreError error);

class KDMKeyValueStore {
 public:
  // Opens (creating when missing) the database at `file` and creates each table that does not
  // exist. A name in `tables` that is empty, holds a space or is not a plain identifier is left
  // out. A failure leaves the store closed: every operation then fails with lastError().
  KDMKeyValueStore(std::filesystem::path file, std::vector<std::string> tables);
  ~KDMKeyValueStore();
  KDMKeyValueStore(const KDMKeyValueStore&) = delete;
  KDMKeyValueStore& operator=(const KDMKeyValueStore&) = delete;

  // Closes and opens `file` as a restart of the app would.
  void reopen(std::filesystem::path file);

  bool isOpen() const;
  const std::filesystem::path& file() const { return file_; }
  // The outcome of the last operation (None after a success).
  KVStoreError lastError() const;
  bool hasTable(const std::string& table) const;

  // "REPLACE INTO ..." with the compact JSON text of `object` and the current time.
  bool putObject(const platform::Json& object, const std::string& objectId, const std::string& table);
  // The parsed object under the id; none when there is no row, its json text does not parse, or
  // the read fails.
  std::optional<platform::Json> getObjectById(const std::string& objectId, const std::string& table);
  // Every row in the order of its last write; none when the read fails.
  std::optional<std::vector<KDMKeyValueItem>> getAllItemsFromTable(const std::string& table);
  // True also when no row had the id.
  bool deleteObjectById(const std::string& objectId, const std::string& table);

 private:
  friend class test::KeyValueStoreTestApi;  // read-only media, a full disk, raw rows

  void openLocked();
  bool openFileLocked();
  void setAsideLocked(const char* why);
  void closeLocked();
  bool createTablesLocked();
  void createTablesInNewFileLocked();
  bool checkTableLocked(const std::string& table);
  // Records the error of an SQLite result code and logs it; always false.
  bool fail(int code, const char* what);

  mutable std::mutex mutex_;  // the serial database queue
  std::filesystem::path file_;
  std::vector<std::string> tables_;
  sqlite3* db_ = nullptr;
  bool tablesCreated_ = false;
  bool readOnly_ = false;
  bool damaged_ = false;  // SQLite found the file damaged; set aside before the next statement
  KVStoreError lastError_ = KVStoreError::None;
};

// True when `name` may be used as a table name: a letter or "_" followed by letters, digits or
// "_" (so never empty and never with a space).
bool isValidTableName(const std::string& name);

}  // namespace app
