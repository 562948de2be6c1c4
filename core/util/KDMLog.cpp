#include "core/util/KDMLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>
#include <system_error>

#include "platform/foundation/Dates.h"
#include "core/util/AppContext.h"
#include "platform/foundation/Environment.h"

namespace app {

namespace {

// Who is signed in, as the app told the logger; read from the logger's own queue too.
struct UserIdSlot {
  std::mutex mutex;
  KDMLog::UserIdSource source;
};

UserIdSlot& userIdSlot() { return AppContext::current().shared<UserIdSlot>(); }

std::optional<std::string> signedInUserId() {
  KDMLog::UserIdSource source;
  {
    auto& slot = userIdSlot();
    std::lock_guard lock(slot.mutex);
    source = slot.source;
  }
  return source ? source() : std::nullopt;
}

// The dates are meant for the dealers' own zone; the device zone is that zone on their phones,
// and no zone is known by the abbreviation "UTC-8".
std::string formatNow(const char* pattern) {
  return platform::DateFormatter(pattern).stringFromDate(platform::environment().now());
}

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

// A name that stays one file in the log folder: no separator, no dot name, no control character
// (a line break in a name would forge lines in whatever lists the folder).
bool isPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         std::none_of(name.begin(), name.end(), [](unsigned char c) { return isControl(c); });
}

// The user id as it goes into a line: control characters (a line break would start a forged
// line) and the backslash that escapes them are written as escapes.
std::string escapedForLine(const std::string& text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (isControl(c)) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xf];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Opens for appending, creating the file owner-only; -1 on failure.
int openForAppend(const std::filesystem::path& file) {
  int fd;
  do {
    fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

void appendLine(const std::filesystem::path& file, const std::string& line) {
  const int fd = openForAppend(file);
  if (fd < 0) return;
  std::size_t written = 0;
  while (written < line.size()) {
    const ssize_t n = ::write(fd, line.data() + written, line.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

}  // namespace

KDMLog& KDMLog::logManager() { return AppContext::current().shared<KDMLog>(); }

void KDMLog::setCurrentUserIdSource(UserIdSource source) {
  auto& slot = userIdSlot();
  std::lock_guard lock(slot.mutex);
  slot.source = std::move(source);
}

KDMLog::KDMLog() : queue_(platform::makeSerialQueue("com.dorvantel.logqueque")) {}

std::string KDMLog::currentUserId() const { return signedInUserId().value_or(""); }

std::filesystem::path KDMLog::logDirectory() const { return platform::environment().cachesDirectory() / "Log"; }

std::string KDMLog::currentLogName() const { return currentUserId() + "+" + formatNow("yyyyMMdd") + ".log"; }

void KDMLog::start() {
  if (!signedInUserId()) return;
  createLogAtFilePath(logDirectory(), currentLogName());
}

bool KDMLog::createLogAtFilePath(const std::filesystem::path& directory, const std::string& name) {
  if (!isPlainFileName(name)) return false;
  std::error_code ec;
  const auto file = directory / name;
  if (std::filesystem::exists(file, ec)) return true;
  if (!std::filesystem::is_directory(directory, ec)) {
    std::filesystem::create_directories(directory, ec);
    if (ec) return false;
    std::filesystem::permissions(directory, std::filesystem::perms::owner_all, ec);
  }
  const int fd = openForAppend(file);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

void KDMLog::writeTologWithKey(const std::string& key, const std::string& content, bool useEncrypt) {
  (void)useEncrypt;  // lines are stored as they are
  const std::string userId = escapedForLine(currentUserId());
  const std::string line = "|" + userId + "| " + formatNow("yyyy-MM-dd HH:mm:ss.SS") + " " + key + " " + content + "\n";
  const auto directory = logDirectory();
  const std::string name = currentLogName();
  if (!createLogAtFilePath(directory, name)) return;
  queue_->async([file = directory / name, line] { appendLine(file, line); });
}

bool KDMLog::deleteLogWithLogName(const std::string&) { return true; }
bool KDMLog::deleteLogWithUserName(const std::string&) { return true; }
bool KDMLog::deleteLogWithDays(int) { return true; }
bool KDMLog::deleteAllLogs() { return true; }

void KDMLog::uploadAllLogDidSuccess(const Callback& success, const Callback& fail) {
  if (success) success();
  if (fail) fail();
}

void KDMLog::uploadLogWithName(const std::string&, const Callback& success, const Callback& fail) {
  uploadAllLogDidSuccess(success, fail);
}

}  // namespace app
