/*
 * Keeps JSON objects by id in the tables of one SQLite file, with mutex_ held through each
 * operation; the methods ending in Locked expect their caller to hold it. A read, write or delete
 * first passes checkTableLocked, which refuses unknown tables and makes those still lacking, then
 * runs one prepared statement and leaves the outcome in lastError_. Opening checks the file first:
 * a damaged one is renamed aside and a new one started, unless the store is read-only.
 */
#include "core/store/KeyValueStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <system_error>

#include "platform/foundation/Log.h"
#include "platform/foundation/Text.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// How long SQLite waits for another connection's lock before a statement fails as Locked. mutex_
// stays held meanwhile, so other callers of this store wait as well.
constexpr int kBusyTimeoutMs = 250;

// Owns one prepared statement.
class Statement {
 public:
  Statement(sqlite3* db, const std::string& sql) {
    // A failed prepare leaves stmt_ null, which sqlite3_finalize accepts; callers look at
    // prepareCode() before they bind or step.
    code_ = sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  // A copy would finalize the same statement a second time.
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  int prepareCode() const { return code_; }
  sqlite3_stmt* get() const { return stmt_; }
  void bindText(int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so a temporary may be bound although it
    // is gone before the step. Parameter indexes start at 1, column indexes at 0.
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  std::string columnText(int column) const {
    const auto* text = sqlite3_column_text(stmt_, column);
    if (text == nullptr) return {};
    // The byte count is asked for after the text, since sqlite3_column_text may convert the value
    // first; using it also keeps any NUL inside the text.
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int code_ = SQLITE_OK;
};

// A table name cannot be a bound parameter, so it is written into the SQL; the names come from
// tables_, which takes only those that pass isValidTableName. The pattern must contain "%@":
// without it, replace throws std::out_of_range.
std::string withTable(std::string_view pattern, const std::string& table) {
  std::string out(pattern);
  out.replace(out.find("%@"), 2, table);
  return out;
}

// What the platform's JSON writer accepted: a dictionary or an array at the top, texts in
// UTF-8 and finite numbers throughout.
bool isWritableJson(const platform::Json& value, bool top) {
  // Only the outermost value has to be a container; the recursive calls pass false, so members may
  // be plain values.
  if (top && !value.is_object() && !value.is_array()) return false;
  if (value.is_string()) return platform::isValidUtf8(value.get_ref<const std::string&>());
  // NaN and the infinities have no form in JSON.
  if (value.is_number_float()) return std::isfinite(value.get<double>());
  if (value.is_object()) {
    for (const auto& [key, member] : value.items()) {
      if (!platform::isValidUtf8(key) || !isWritableJson(member, false)) return false;
    }
  }
  if (value.is_array()) {
    return std::all_of(value.begin(), value.end(),
                       [](const platform::Json& e) { return isWritableJson(e, false); });
  }
  return true;
}

// A stored text that does not parse is handed on as a JSON string, so one odd row does not make
// the whole listing fail.
platform::Json parsedOrText(const std::string& text) {
  if (auto parsed = platform::parseJsonValue(text)) return std::move(*parsed);
  return platform::Json(text);
}

bool isDamage(int code) {
  // The low byte of an extended result code is its primary code: SQLITE_CORRUPT_VTAB, 267, gives
  // 267 & 0xff = 11, which is SQLITE_CORRUPT.
  const int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Whether SQLite finds the file sound; none when the check itself could not run (locked).
std::optional<bool> passesQuickCheck(sqlite3* db) {
  // The argument 1 stops the check at the first problem; a sound file answers with a single row,
  // "ok".
  Statement stmt(db, "PRAGMA quick_check(1)");
  if (isDamage(stmt.prepareCode())) return false;
  if (stmt.prepareCode() != SQLITE_OK) return std::nullopt;
  const int code = sqlite3_step(stmt.get());
  if (isDamage(code)) return false;
  if (code != SQLITE_ROW) return std::nullopt;
  return stmt.columnText(0) == "ok";
}

// The connection's sync level (PRAGMA synchronous); FULL when it cannot be read.
int storeSynchronousLevel(sqlite3* db) {
  Statement stmt(db, "PRAGMA synchronous");
  if (stmt.prepareCode() == SQLITE_OK && sqlite3_step(stmt.get()) == SQLITE_ROW) {
    return sqlite3_column_int(stmt.get(), 0);
  }
  return 2;
}

}  // namespace

const char* describe(KVStoreError error) {
  switch (error) {
    case KVStoreError::None: return "no error";
    case KVStoreError::RefusedTable: return "table refused";
    case KVStoreError::NotSerializable: return "object cannot be written as JSON";
    case KVStoreError::NotOpen: return "store not open";
    case KVStoreError::NotADatabase: return "file is not a database";
    case KVStoreError::Locked: return "database locked";
    case KVStoreError::ReadOnly: return "database read-only";
    case KVStoreError::Full: return "database or disk full";
    case KVStoreError::Failed: return "database operation failed";
  }
  return "unknown";
}

// An ASCII letter or "_" first, then letters, digits or "_": "cars_2" passes, "2cars" and "my
// cars" do not. The ranges are compared by hand, so the locale has no say.
bool isValidTableName(const std::string& name) {
  if (name.empty()) return false;
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!letter(name.front())) return false;
  return std::all_of(name.begin(), name.end(),
                     [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

// A name that fails the check is dropped and the others are still used; later calls naming it get
// RefusedTable.
KDMKeyValueStore::KDMKeyValueStore(fs::path file, std::vector<std::string> tables)
    : file_(std::move(file)) {
  for (auto& table : tables) {
    if (isValidTableName(table)) {
      tables_.push_back(std::move(table));
    } else {
      platform::logWarning("key-value store: invalid table name left out");
    }
  }
  std::lock_guard lock(mutex_);
  openLocked();
}

KDMKeyValueStore::~KDMKeyValueStore() {
  std::lock_guard lock(mutex_);
  closeLocked();
}

// Moves the store to another file with the same tables. The old connection is closed before file_
// changes, and openLocked clears the old error and damage mark.
void KDMKeyValueStore::reopen(fs::path file) {
  std::lock_guard lock(mutex_);
  closeLocked();
  file_ = std::move(file);
  openLocked();
}

bool KDMKeyValueStore::isOpen() const {
  std::lock_guard lock(mutex_);
  return db_ != nullptr;
}

KVStoreError KDMKeyValueStore::lastError() const {
  std::lock_guard lock(mutex_);
  return lastError_;
}

// Takes no lock itself, because checkTableLocked calls it with mutex_ already held.
bool KDMKeyValueStore::hasTable(const std::string& table) const {
  return std::find(tables_.begin(), tables_.end(), table) != tables_.end();
}

bool KDMKeyValueStore::fail(int code, const char* what) {
  switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: lastError_ = KVStoreError::Locked; break;
    case SQLITE_READONLY: lastError_ = KVStoreError::ReadOnly; break;
    case SQLITE_FULL: lastError_ = KVStoreError::Full; break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: lastError_ = KVStoreError::NotADatabase; break;
    case SQLITE_CANTOPEN: lastError_ = KVStoreError::NotOpen; break;
    default: lastError_ = KVStoreError::Failed; break;
  }
  // Damage found by a statement: the file is set aside and rebuilt before the next one.
  if (isDamage(code)) damaged_ = true;
  // Only the operation and SQLite's generic text: never ids or stored values.
  platform::logWarning(std::string("key-value store: ") + what + " failed: " + sqlite3_errstr(code));
  // The constant result lets the bool operations record an error and leave in one statement,
  // "return fail(...)".
  return false;
}

void KDMKeyValueStore::openLocked() {
  lastError_ = KVStoreError::None;
  damaged_ = false;
  std::error_code ec;
  // An error here is not acted on: if the folder is lacking, opening the file fails and reports
  // it.
  if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
  const auto status = fs::symlink_status(file_, ec);
  // symlink_status does not follow links, so a symbolic link counts as "not a file" and is moved
  // aside, just as a folder is.
  if (!readOnly_ && status.type() != fs::file_type::not_found && status.type() != fs::file_type::regular) {
    setAsideLocked("is not a file");
  }
  // Only damage leads on to a rebuild. A file that failed to open for another reason stays where
  // it is, with its rows.
  if (openFileLocked() || readOnly_ || !damaged_) return;
  // A damaged file (cut short, a page overwritten, not a database at all) fails every statement
  // on every launch: keep it aside for whoever wants to look, and start the histories anew.
  closeLocked();
  setAsideLocked("is damaged");
  damaged_ = false;
  openFileLocked();
}

// True means that the connection is open, not that the tables exist: if another connection's lock
// stopped their creation, tablesCreated_ stays false and checkTableLocked tries again.
bool KDMKeyValueStore::openFileLocked() {
  lastError_ = KVStoreError::None;
  std::error_code ec;
  // A file with no bytes holds nothing a crash could lose.
  const bool empty = !fs::exists(file_, ec) || fs::file_size(file_, ec) == 0;
  if (!fs::exists(file_, ec)) {
    // Made owner-only before SQLite sees it; SQLite gives its journal the same mode.
    int fd = ::open(file_.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
  } else {
    // A file that is already there gets the same owner-only mode as a new one.
    fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
  }

  const int flags = readOnly_ ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  const int code = sqlite3_open_v2(file_.c_str(), &db_, flags, nullptr);
  if (code != SQLITE_OK) {
    fail(code, "open");
    // sqlite3_open_v2 can hand out a connection even when it fails, and that one has to be closed
    // too.
    closeLocked();
    return false;
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // The comparison is true only for a definite false. An empty result, when the check could not
  // run, must not pass for damage, or a merely locked file would be set aside with its rows.
  if (passesQuickCheck(db_) == false) {
    damaged_ = true;
    lastError_ = KVStoreError::NotADatabase;
    closeLocked();
    return false;
  }
  if (empty && !readOnly_) {
    createTablesInNewFileLocked();
  } else {
    createTablesLocked();
  }
  // createTablesLocked closes the connection when it meets damage, so this can still be false
  // here.
  return db_ != nullptr;
}

void KDMKeyValueStore::createTablesInNewFileLocked() {
  // Full sync makes SQLite flush the journal, the file and the folder several times per table,
  // which costs more than all the rest of a first launch. A file that has no rows yet can lose
  // nothing in a crash (one left torn is found damaged and rebuilt at the next open), so its
  // tables are made in one transaction without syncs; the file's sync level comes back before
  // the store takes its first row.
  const int level = storeSynchronousLevel(db_);
  // Has to come before BEGIN, as SQLite does not change the sync level inside a transaction.
  sqlite3_exec(db_, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
  // IMMEDIATE takes the write lock now and not at the first CREATE. If it fails, the tables are
  // still tried, each in its own implicit transaction.
  const bool inTransaction = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  const bool created = createTablesLocked();
  if (db_ == nullptr) return;  // found damaged and closed
  if (inTransaction) {
    const int code = sqlite3_exec(db_, created ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) {
      // When creation itself failed, createTablesLocked has already recorded the cause; only a
      // failed COMMIT is new here.
      if (created) fail(code, "create table");
      // A COMMIT that fails, for instance as busy, can leave the transaction open, and the sync
      // level could not be restored inside it.
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      // createTablesLocked had set this before the rollback took the tables away; cleared, it
      // makes checkTableLocked create them again.
      tablesCreated_ = false;
    }
  }
  const std::string restore = "PRAGMA synchronous = " + std::to_string(level);
  sqlite3_exec(db_, restore.c_str(), nullptr, nullptr, nullptr);
}

void KDMKeyValueStore::setAsideLocked(const char* why) {
  auto aside = file_;
  aside += ".corrupt";
  std::error_code ec;
  // Only the latest file set aside is kept. The earlier one goes first, since a rename cannot
  // replace a folder that holds files.
  fs::remove_all(aside, ec);
  fs::rename(file_, aside, ec);
  // With the file still in place its journals stay as well, because SQLite may need them to read
  // it.
  if (ec) {
    platform::logWarning("key-value store: " + file_.filename().string() + " " + why +
                         " and cannot be set aside: " + ec.message());
    return;
  }
  // A journal left beside the file belongs to it, not to the new one.
  for (const char* companion : {"-journal", "-wal", "-shm"}) {
    // For a file "a.db", "a.db-wal" becomes "a.db.corrupt-wal", the name SQLite looks for when the
    // copy is opened.
    auto from = file_;
    from += companion;
    auto to = aside;
    to += companion;
    std::error_code ignored;
    if (fs::exists(from, ignored)) fs::rename(from, to, ignored);
  }
  platform::logWarning("key-value store: " + file_.filename().string() + " " + why + "; set aside as " +
                       aside.filename().string() + ", starting empty");
}

// Stops at the first failure. IF NOT EXISTS lets a later call run the whole list again, passing
// over the tables already made.
bool KDMKeyValueStore::createTablesLocked() {
  for (const auto& table : tables_) {
    const std::string ddl = withTable(
        "CREATE TABLE IF NOT EXISTS %@ ( id TEXT NOT NULL, json TEXT NOT NULL, createdTime TEXT "
        "NOT NULL, PRIMARY KEY(id)) ",
        table);
    const int code = sqlite3_exec(db_, ddl.c_str(), nullptr, nullptr, nullptr);
    if (isDamage(code)) {
      damaged_ = true;
      lastError_ = KVStoreError::NotADatabase;
      // Callers must look at db_ after a false result, since the connection may be gone.
      closeLocked();
      return false;
    }
    if (code != SQLITE_OK) {
      // Locked or read-only for now: tried again before the next statement.
      fail(code, "create table");
      return false;
    }
  }
  tablesCreated_ = true;
  return true;
}

// Leaves damaged_ and lastError_ alone: openLocked still reads the damage mark after a close.
void KDMKeyValueStore::closeLocked() {
  if (db_ != nullptr) sqlite3_close_v2(db_);
  db_ = nullptr;
  tablesCreated_ = false;
}

bool KDMKeyValueStore::checkTableLocked(const std::string& table) {
  // Tested before the file is touched, so an unknown name neither opens nor changes anything.
  if (!hasTable(table)) {
    lastError_ = KVStoreError::RefusedTable;
    return false;
  }
  if (damaged_ && !readOnly_) {
    closeLocked();
    setAsideLocked("is damaged");
    openFileLocked();
  }
  if (db_ == nullptr) {
    // NotADatabase is kept as the more exact reason; any other cause of a missing connection is
    // reported as NotOpen.
    if (lastError_ != KVStoreError::NotADatabase) lastError_ = KVStoreError::NotOpen;
    return false;
  }
  // Tables that could not be made at opening are tried again here, so a store locked at launch
  // works once the lock is gone.
  return tablesCreated_ || createTablesLocked();
}

bool KDMKeyValueStore::putObject(const platform::Json& object, const std::string& objectId,
                                 const std::string& table) {
  std::lock_guard lock(mutex_);
  if (!checkTableLocked(table)) return false;
  // Checked before any SQL runs, so a refused object leaves the row already stored under the id
  // untouched.
  if (!isWritableJson(object, true)) {
    lastError_ = KVStoreError::NotSerializable;
    return false;
  }
  // REPLACE deletes a row with the same id and inserts a new one, which gets a new rowid at the
  // end. After writes of A, B and A again, getAllItemsFromTable gives B, A.
  Statement stmt(db_, withTable("REPLACE INTO %@ (id, json, createdTime) values (?, ?, ?)", table));
  if (stmt.prepareCode() != SQLITE_OK) return fail(stmt.prepareCode(), "write");
  stmt.bindText(1, objectId);
  stmt.bindText(2, platform::compactJsonText(object));
  // Bound as a number, but the column's TEXT type makes SQLite store it as text;
  // getAllItemsFromTable turns it back into a double.
  sqlite3_bind_double(stmt.get(), 3, platform::environment().now());
  const int code = sqlite3_step(stmt.get());
  if (code != SQLITE_DONE) return fail(code, "write");
  lastError_ = KVStoreError::None;
  return true;
}

std::optional<platform::Json> KDMKeyValueStore::getObjectById(const std::string& objectId,
                                                              const std::string& table) {
  std::lock_guard lock(mutex_);
  if (!checkTableLocked(table)) return std::nullopt;
  Statement stmt(db_, withTable("SELECT json, createdTime from %@ where id = ? Limit 1", table));
  if (stmt.prepareCode() != SQLITE_OK) {
    fail(stmt.prepareCode(), "read");
    return std::nullopt;
  }
  stmt.bindText(1, objectId);
  const int code = sqlite3_step(stmt.get());
  // No row is not an error: the result is empty and lastError_ is None, which tells a missing id
  // from a failed read.
  if (code == SQLITE_DONE) {
    lastError_ = KVStoreError::None;
    return std::nullopt;
  }
  if (code != SQLITE_ROW) {
    fail(code, "read");
    return std::nullopt;
  }
  lastError_ = KVStoreError::None;
  // A stored text that does not parse does not come back as a string here, unlike in
  // getAllItemsFromTable.
  return platform::parseJsonValue(stmt.columnText(0));
}

std::optional<std::vector<KDMKeyValueItem>> KDMKeyValueStore::getAllItemsFromTable(
    const std::string& table) {
  std::lock_guard lock(mutex_);
  if (!checkTableLocked(table)) return std::nullopt;
  // Rowid order is the order of the last write; a plain SELECT * does not promise any order.
  Statement stmt(db_, withTable("SELECT * from %@ ORDER BY rowid", table));
  if (stmt.prepareCode() != SQLITE_OK) {
    fail(stmt.prepareCode(), "read all");
    return std::nullopt;
  }
  // SELECT * gives the columns in the table's own order, and CREATE TABLE IF NOT EXISTS leaves an
  // older table as it is, so they are found by name.
  int idColumn = -1, jsonColumn = -1, timeColumn = -1;
  for (int c = 0; c < sqlite3_column_count(stmt.get()); ++c) {
    const std::string name = sqlite3_column_name(stmt.get(), c);
    if (name == "id") idColumn = c;
    if (name == "json") jsonColumn = c;
    if (name == "createdTime") timeColumn = c;
  }
  if (idColumn < 0 || jsonColumn < 0 || timeColumn < 0) {
    // No statement failed here, so a code is supplied; fail() has no case for it and records
    // Failed.
    fail(SQLITE_MISMATCH, "read all");
    return std::nullopt;
  }
  std::vector<KDMKeyValueItem> items;
  int code;
  while ((code = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    items.push_back({stmt.columnText(idColumn), parsedOrText(stmt.columnText(jsonColumn)),
                     sqlite3_column_double(stmt.get(), timeColumn)});
  }
  // An error midway drops the rows read so far, so a caller never takes a part for the whole. An
  // empty table gives an empty list, not an empty optional.
  if (code != SQLITE_DONE) {
    fail(code, "read all");
    return std::nullopt;
  }
  lastError_ = KVStoreError::None;
  return items;
}

bool KDMKeyValueStore::deleteObjectById(const std::string& objectId, const std::string& table) {
  std::lock_guard lock(mutex_);
  if (!checkTableLocked(table)) return false;
  Statement stmt(db_, withTable("DELETE from %@ where id = ?", table));
  if (stmt.prepareCode() != SQLITE_OK) return fail(stmt.prepareCode(), "delete");
  stmt.bindText(1, objectId);
  const int code = sqlite3_step(stmt.get());
  // An id that is not in the table also ends in SQLITE_DONE, so true means that the row is absent
  // now, not that one was removed.
  if (code != SQLITE_DONE) return fail(code, "delete");
  lastError_ = KVStoreError::None;
  return true;
}

}  // namespace app
