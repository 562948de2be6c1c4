// A file logger kept for support cases: text lines in one file per user and day under "Log" in the
// caches folder, appended on the logger's own serial queue "com.dorvantel.logqueque". Nothing
// in the app writes to it yet; deleting and uploading are not built and only answer success.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/dispatch/Dispatch.h"

namespace app {

class KDMLog {
 public:
  // The signed-in user's id: none while nobody is signed in. The session layer sits above this
  // library, so the app hands the logger this source at start-up.
  using UserIdSource = std::function<std::optional<std::string>()>;
  using Callback = std::function<void()>;

  // The app context's one logger.
  static KDMLog& logManager();
  static void setCurrentUserIdSource(UserIdSource source);

  KDMLog();
  KDMLog(const KDMLog&) = delete;
  KDMLog& operator=(const KDMLog&) = delete;

  // "" when nobody is signed in or the user has no id.
  std::string currentUserId() const;
  // <caches>/Log
  std::filesystem::path logDirectory() const;
  // "<user id>+<yyyyMMdd>.log"
  std::string currentLogName() const;

  // When a user is signed in, makes sure today's file exists.
  void start();
  // True when the file `name` in `directory` exists or could be made (owner-only), making the
  // directory first. A name that is not a plain file name (a separator, "." or "..") is refused,
  // so a user id from the server never reaches outside the log folder.
  bool createLogAtFilePath(const std::filesystem::path& directory, const std::string& name);
  // Appends "|<user id>| <yyyy-MM-dd HH:mm:ss.SS> <key> <content>\n" to today's file on the
  // logger's queue; `useEncrypt` has no effect.
  void writeTologWithKey(const std::string& key, const std::string& content, bool useEncrypt);

  bool deleteLogWithLogName(const std::string& name);
  bool deleteLogWithUserName(const std::string& userName);
  bool deleteLogWithDays(int days);
  bool deleteAllLogs();
  // Nothing is uploaded: `success` and then `fail` are called, each when given.
  void uploadAllLogDidSuccess(const Callback& success, const Callback& fail);
  void uploadLogWithName(const std::string& name, const Callback& success, const Callback& fail);

  const platform::SerialQueue& queue() const { return queue_; }

 private:
  platform::SerialQueue queue_;
};

}  // namespace app
