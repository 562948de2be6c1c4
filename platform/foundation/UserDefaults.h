// The app's small persistent settings: one JSON file in the app's library folder, written whole
// (temp file, fsync, rename; owner-only), safe from any thread. A write happens only when a value
// changed. The standard defaults coalesce: the changes of one turn of the main queue are saved by
// one write at its end, synchronize() writes at once whatever is pending, and a reset (a new
// process), the destructor (the process exit) flush too. A process killed after synchronize()
// returned true loses nothing of what it had set. Other instances write through on each change
// unless setWritesCoalesced(true).
//
// A file that cannot be read as defaults (not JSON, the wrong shape, no read permission, an I/O
// error, not a file) is set aside next to itself with a ".corrupt" suffix and the app starts with
// empty defaults and a warning; when it cannot even be moved, saving is refused with a logged
// error, so its keys are never overwritten. Temporary files of a killed save are removed at load.
// On a full disk, where the temporary file has no room, a save no longer than the file is written
// over it in place; a longer one still takes the keys removed since off the file (a sign-out
// takes the password off the disk), the rest waiting for room. A failed
// write (a full disk and a longer save, a read-only folder) keeps the values in memory and
// answers false (synchronize() too); a run of failed writes logs one warning, the next failure
// after a write that worked another. Values are never logged: the signed-in user's password is
// stored here.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/KeyedArchive.h"

namespace app::test {
class UserDefaultsTestApi;
}  // namespace app::test

namespace platform {

class Queue;

class UserDefaults {
 public:
  // Reads `file` if it exists. The folder is made on the first write.
  explicit UserDefaults(std::filesystem::path file);
  ~UserDefaults();  // saves what is pending
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  // The app's defaults, kept at defaultFile().
  static UserDefaults& standard();
  // "<library>/Preferences/user_defaults.json" under the environment's data directory.
  static std::filesystem::path defaultFile();
  // Points the standard defaults at `file` (default: defaultFile()) and reads it anew, as an app
  // restart would. References to standard() stay valid.
  static void reset(std::optional<std::filesystem::path> file = std::nullopt);

  // Drops what is in memory and reads the file again.
  void reload();
  const std::filesystem::path& file() const { return file_; }

  // Readers never fail: a missing key, or a value of a type that does not convert, gives none,
  // false, 0 or 0.0. Texts, numbers and booleans convert into each other the way the platform's
  // defaults did (a number reads as its text; "YES", "true" or "1" read as true).
  std::optional<std::string> stringForKey(const std::string& key) const;
  bool boolForKey(const std::string& key) const;
  std::int64_t integerForKey(const std::string& key) const;
  double doubleForKey(const std::string& key) const;
  std::optional<Data> dataForKey(const std::string& key) const;
  // The stored JSON value of any kind (object, array, text, number, boolean); none for a missing
  // key and for bytes stored with setData.
  std::optional<nlohmann::json> objectForKey(const std::string& key) const;
  bool hasKey(const std::string& key) const;

  // Writers change memory, then write the file (at once, or at the end of this turn of the main
  // queue when coalesced). They answer false when the write failed (coalesced: when the last write
  // failed or saving is refused); setting what is already there writes nothing and answers true.
  bool setString(const std::optional<std::string>& value, const std::string& key);  // none removes
  bool setBool(bool value, const std::string& key);
  bool setInteger(std::int64_t value, const std::string& key);
  bool setDouble(double value, const std::string& key);
  bool setData(const Data& value, const std::string& key);
  bool setObject(const nlohmann::json& value, const std::string& key);  // null removes
  bool removeObjectForKey(const std::string& key);
  // Writes now whatever is pending; true when the file holds every value set so far.
  bool synchronize();
  // Whether the file holds what `key` holds in memory, its absence included, as last written.
  bool isSaved(const std::string& key) const;
  // Whether changes are saved once per turn of the main queue rather than each on its own.
  void setWritesCoalesced(bool coalesced);

 private:
  friend class ::app::test::UserDefaultsTestApi;  // makes every write fail

  bool storeLocked(const std::string& key, std::optional<nlohmann::json> value,
                   std::optional<Data> data);
  void loadLocked();
  void removeStaleTemporariesLocked();
  void setAsideLocked(const std::string& why);
  bool writeLocked();
  void removeFromFileInPlaceLocked();
  bool flushLocked();
  void scheduleFlushLocked();
  const nlohmann::json* valueLocked(const std::string& key) const;

  mutable std::mutex mutex_;
  std::filesystem::path file_;
  nlohmann::json values_ = nlohmann::json::object();
  std::map<std::string, Data> data_;
  // What the file holds, as last read or written.
  nlohmann::json savedValues_ = nlohmann::json::object();
  std::map<std::string, Data> savedData_;
  bool failWrites_ = false;
  bool refuseWrites_ = false;  // the file could not be read nor moved away
  bool dirty_ = false;            // memory holds changes the file does not
  bool lastWriteFailed_ = false;
  bool coalesced_ = false;
  std::weak_ptr<Queue> flushPostedTo_;  // the main queue a flush is waiting on, if any
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace platform
