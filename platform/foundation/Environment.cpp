/*
 * Gives the app its clock, random numbers, system version, screen, bundle values, folders, URL
 * opening and process exit, with setters that replace them at run time. One mutex guards the
 * fields. The replaceable functions are copied under the lock and called after it is released, so
 * they may use the environment themselves. An empty function passed to a setter brings the default
 * back, and reset() restores the whole set. environment() hands out one shared instance.
 */
#include "platform/foundation/Environment.h"

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <random>
#include <system_error>

namespace platform {
namespace {

TimeInterval realNow() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

// The engine sits behind a shared pointer because random32() copies the function before each call:
// the copies must advance one sequence, not each repeat it from the same state. It has its own
// mutex since it runs outside the environment's lock.
std::function<std::uint32_t()> realRandomSource() {
  struct Engine {
    std::mutex mutex;
    std::mt19937 engine{std::random_device{}()};
  };
  auto shared = std::make_shared<Engine>();
  return [shared] {
    std::lock_guard lock(shared->mutex);
    return static_cast<std::uint32_t>(shared->engine());
  };
}

// Tries XDG_DATA_HOME, then HOME, then the temporary directory. Empty and relative values are
// passed over, as a relative one would move with the working directory.
std::filesystem::path defaultDataDirectory() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && *xdg == '/') return std::filesystem::path(xdg) / "kdm-dealer";
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home == '/') {
    return std::filesystem::path(home) / ".local" / "share" / "kdm-dealer";
  }
  std::error_code ec;
  auto tmp = std::filesystem::temp_directory_path(ec);
  return (ec ? std::filesystem::path("/tmp") : tmp) / "kdm-dealer";
}

const std::map<std::string, std::string>& defaultInfo() {
  static const std::map<std::string, std::string> info = {
      {"CFBundleShortVersionString", "3.0.1"},
      {"CFBundleVersion", "301"},
      {"CFBundleIdentifier", "com.dorvantel.dealer"},
      {"CFBundleDisplayName", "KDMDealer"},
      {"CFBundleName", "KDMDealer"},
  };
  return info;
}

bool isSchemeChar(char c) {
  // The cast is required: isalnum is undefined for a negative char, which a UTF-8 byte can be.
  return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Only ASCII passes; other characters must come percent-encoded. '%' is not in the list because
// isParsableURL checks it along with its two digits.
bool isURLChar(char c) {
  static const std::string allowed = "-._~:/?#[]@!$&'()*+,;=";
  auto u = static_cast<unsigned char>(c);
  return u < 0x80 && (std::isalnum(u) || allowed.find(c) != std::string::npos);
}

}  // namespace

// Compares dotted versions piece by piece as numbers, so "10.0" is above "9.3". A version that
// runs out of pieces goes on with zeros, which makes "9.3" equal to "9.3.0". Returns -1, 0 or 1.
int compareVersions(const std::string& a, const std::string& b) {
  auto piece = [](const std::string& text, std::size_t& pos) -> long long {
    if (pos >= text.size()) return 0;
    auto dot = text.find('.', pos);
    std::string part = text.substr(pos, dot == std::string::npos ? std::string::npos : dot - pos);
    pos = dot == std::string::npos ? text.size() : dot + 1;
    long long value = 0;
    for (char c : part) {
      // One character that is not a digit makes the whole piece 0: "3b" counts as 0, not 3.
      if (c < '0' || c > '9') return 0;
      // Stops taking digits once ten significant ones are in, so a long piece cannot overflow.
      if (value < 1000000000LL) value = value * 10 + (c - '0');
    }
    return value;
  };
  std::size_t pa = 0;
  std::size_t pb = 0;
  // Each call of piece() moves its position past a dot or to the end, so the loop finishes.
  while (pa < a.size() || pb < b.size()) {
    long long x = piece(a, pa);
    long long y = piece(b, pb);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// Checks form only: a scheme that starts with a letter, a colon, and at least one character after
// it. "tel:123" passes, "http:" and ":80" do not.
bool isParsableURL(const std::string& text) {
  auto colon = text.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return false;
  if (!std::isalpha(static_cast<unsigned char>(text[0]))) return false;
  for (std::size_t i = 1; i < colon; ++i) {
    if (!isSchemeChar(text[i])) return false;
  }
  for (std::size_t i = colon + 1; i < text.size(); ++i) {
    if (text[i] == '%') {
      if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return false;
      // Steps over the two hex digits; the loop's own step passes the last of them.
      i += 2;
    } else if (!isURLChar(text[i])) {
      return false;
    }
  }
  return true;
}

Environment::Environment() { reset(); }

void Environment::reset() {
  // The fields are assigned directly below because the setters would take this same lock again.
  std::lock_guard lock(mutex_);
  nowProvider_ = realNow;
  randomSource_ = realRandomSource();
  systemVersion_ = "9.3";
  screen_ = ScreenMetrics{};
  info_ = defaultInfo();
  dataDirectory_ = defaultDataDirectory();
  storage_ = Storage::Normal;
  openURLHandler_ = isParsableURL;
  openedURLs_.clear();
  exitHandler_ = [](int status) { std::exit(status); };
}

TimeInterval Environment::now() const {
  std::function<TimeInterval()> provider;
  {
    std::lock_guard lock(mutex_);
    // The copy also keeps the provider alive during the call if another thread replaces it
    // meanwhile; that call still answers with the old one.
    provider = nowProvider_;
  }
  return provider();
}

void Environment::setNow(TimeInterval fixed) {
  setNowProvider([fixed] { return fixed; });
}

void Environment::setNowProvider(std::function<TimeInterval()> provider) {
  std::lock_guard lock(mutex_);
  nowProvider_ = provider ? std::move(provider) : realNow;
}

void Environment::useRealClock() { setNowProvider(nullptr); }

std::uint32_t Environment::random32() {
  std::function<std::uint32_t()> source;
  {
    std::lock_guard lock(mutex_);
    source = randomSource_;
  }
  return source();
}

void Environment::setRandomSource(std::function<std::uint32_t()> source) {
  std::lock_guard lock(mutex_);
  randomSource_ = source ? std::move(source) : realRandomSource();
}

void Environment::setRandomScript(std::vector<std::uint32_t> numbers) {
  // An empty script brings back real random numbers; it must not go further, as the remainder
  // below would divide by zero.
  if (numbers.empty()) {
    setRandomSource(nullptr);
    return;
  }
  struct Script {
    std::mutex mutex;
    std::vector<std::uint32_t> numbers;
    std::size_t next = 0;
  };
  auto script = std::make_shared<Script>();
  script->numbers = std::move(numbers);
  setRandomSource([script] {
    std::lock_guard lock(script->mutex);
    std::uint32_t value = script->numbers[script->next];
    // Starts over after the last number: a script of 7 and 9 gives 7, 9, 7, 9.
    script->next = (script->next + 1) % script->numbers.size();
    return value;
  });
}

std::string Environment::systemVersion() const {
  std::lock_guard lock(mutex_);
  return systemVersion_;
}

void Environment::setSystemVersion(std::string version) {
  std::lock_guard lock(mutex_);
  systemVersion_ = std::move(version);
}

bool Environment::systemVersionAtLeast(const std::string& version) const {
  // systemVersion() takes and releases the lock itself, so none is held here.
  return compareVersions(systemVersion(), version) >= 0;
}

ScreenMetrics Environment::screen() const {
  std::lock_guard lock(mutex_);
  return screen_;
}

void Environment::setScreen(ScreenMetrics metrics) {
  std::lock_guard lock(mutex_);
  screen_ = metrics;
}

std::optional<std::string> Environment::infoValue(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = info_.find(key);
  if (it == info_.end()) return std::nullopt;
  return it->second;
}

void Environment::setInfoValue(const std::string& key, std::string value) {
  std::lock_guard lock(mutex_);
  info_[key] = std::move(value);
}

void Environment::setDataDirectory(std::filesystem::path dir) {
  std::lock_guard lock(mutex_);
  dataDirectory_ = std::move(dir);
}

// Joins the path and makes the folder, with missing parents, on every call, so one deleted while
// the app runs comes back at the next request. The disk work is done after the lock is released.
std::filesystem::path Environment::folder(const std::filesystem::path& relative) const {
  std::filesystem::path dir;
  {
    std::lock_guard lock(mutex_);
    // Joining an empty path would add a trailing separator to the data directory.
    dir = relative.empty() ? dataDirectory_ : dataDirectory_ / relative;
  }
  // A folder that cannot be made is reported by the first file operation in it.
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir;
}

std::filesystem::path Environment::dataDirectory() const { return folder({}); }
std::filesystem::path Environment::documentsDirectory() const { return folder("Documents"); }
std::filesystem::path Environment::libraryDirectory() const { return folder("Library"); }
std::filesystem::path Environment::cachesDirectory() const { return folder("Library/Caches"); }
std::filesystem::path Environment::tmpDirectory() const { return folder("tmp"); }

// The URL is recorded before the handler decides, so openedURLs() also lists those it refused.
bool Environment::openURL(const std::string& url) {
  std::function<bool(const std::string&)> handler;
  {
    std::lock_guard lock(mutex_);
    // Drops the oldest entry to make room. Testing for equality is enough because entries are
    // added only here, one at a time.
    if (openedURLs_.size() == kKeptOpenedURLs) openedURLs_.pop_front();
    openedURLs_.push_back(url);
    handler = openURLHandler_;
  }
  return handler(url);
}

void Environment::setOpenURLHandler(std::function<bool(const std::string&)> handler) {
  std::lock_guard lock(mutex_);
  // The default opens nothing; its answer is whether the text has the form of a URL.
  openURLHandler_ = handler ? std::move(handler) : isParsableURL;
}

std::function<bool(const std::string&)> Environment::openURLHandler() const {
  std::lock_guard lock(mutex_);
  return openURLHandler_;
}

std::vector<std::string> Environment::openedURLs() const {
  std::lock_guard lock(mutex_);
  // Copied out under the lock, oldest first, so the caller's list does not change with later
  // calls.
  return {openedURLs_.begin(), openedURLs_.end()};
}

void Environment::setStorage(Storage storage) {
  std::lock_guard lock(mutex_);
  storage_ = storage;
}

Environment::Storage Environment::storage() const {
  std::lock_guard lock(mutex_);
  return storage_;
}

// A replaced handler may return, and then so does this call: callers must not count on the process
// ending here.
void Environment::exitProcess(int status) {
  std::function<void(int)> handler;
  {
    std::lock_guard lock(mutex_);
    handler = exitHandler_;
  }
  // The lock has to be gone by now: std::exit does not unwind the stack, so a guard still held
  // would leave the mutex locked while static objects are destroyed.
  handler(status);
}

void Environment::setExitHandler(std::function<void(int status)> handler) {
  std::lock_guard lock(mutex_);
  exitHandler_ = handler ? std::move(handler) : [](int status) { std::exit(status); };
}

// Built on first use, which the language makes safe from several threads at once, and destroyed
// with the other statics at exit.
Environment& environment() {
  static Environment env;
  return env;
}

}  // namespace platform
