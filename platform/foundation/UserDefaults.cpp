#include "platform/foundation/UserDefaults.h"

#include <fcntl.h>
#include <nettle/base64.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/FileWrite.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// File layout: {"values": {key: JSON value}, "data": {key: base64 text}}.
constexpr const char* kValues = "values";
constexpr const char* kData = "data";

std::string toBase64(const Data& bytes) {
  std::string out(BASE64_ENCODE_RAW_LENGTH(bytes.size()), '\0');
  base64_encode_raw(out.data(), bytes.size(), bytes.data());
  return out;
}

std::optional<Data> fromBase64(const std::string& text) {
  Data out(BASE64_DECODE_LENGTH(text.size()));
  base64_decode_ctx ctx;
  base64_decode_init(&ctx);
  std::size_t length = out.size();
  if (!base64_decode_update(&ctx, &length, out.data(), text.size(), text.data()) ||
      !base64_decode_final(&ctx)) {
    return std::nullopt;
  }
  out.resize(length);
  return out;
}

// The platform's text-to-bool rule: after white space, an optional sign and leading zeros, a
// first character of Y, y, T, t or a digit 1-9 means true.
bool textBool(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  while (i < text.size() && text[i] == '0') ++i;
  if (i >= text.size()) return false;
  char c = text[i];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

// Leading white space, sign and digits; anything else gives 0. Saturates at the int64 limits.
std::int64_t textInteger(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    int digit = text[i] - '0';
    if (value > (INT64_MAX - digit) / 10) return negative ? INT64_MIN : INT64_MAX;
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}

std::string defaultsNumberText(const nlohmann::json& v) {
  if (v.is_number_integer()) return v.dump();
  double d = v.get<double>();
  if (std::trunc(d) == d && std::fabs(d) < 1e15) return std::to_string(static_cast<std::int64_t>(d));
  return v.dump();
}

// The whole file; none when it cannot be opened or read, or is not a regular file.
std::optional<std::string> readWhole(const std::filesystem::path& file) {
  int fd;
  do {
    fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string text;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

// The file's text for these values.
std::string fileText(const nlohmann::json& values, const std::map<std::string, Data>& data) {
  nlohmann::json doc = {{kValues, values}, {kData, nlohmann::json::object()}};
  for (const auto& [key, bytes] : data) doc[kData][key] = toBase64(bytes);
  return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file)) {
  std::lock_guard lock(mutex_);
  loadLocked();
}

UserDefaults& UserDefaults::standard() {
  static UserDefaults& defaults = [] () -> UserDefaults& {
    static UserDefaults made(defaultFile());
    made.setWritesCoalesced(true);
    return made;
  }();
  return defaults;
}

std::filesystem::path UserDefaults::defaultFile() {
  return environment().libraryDirectory() / "Preferences" / "user_defaults.json";
}

void UserDefaults::reset(std::optional<std::filesystem::path> file) {
  auto& defaults = standard();
  std::lock_guard lock(defaults.mutex_);
  defaults.flushLocked();  // what the ending "process" changed is saved, as its exit would
  defaults.file_ = file ? std::move(*file) : defaultFile();
  defaults.failWrites_ = false;
  defaults.loadLocked();
}

void UserDefaults::reload() {
  std::lock_guard lock(mutex_);
  loadLocked();
}

// A save writes "<file>.XXXXXX" (mkstemp) and renames it over the file. A save that was killed
// leaves its temporary file behind, a stale copy of the defaults (the archived password
// included); the next load removes them.
void UserDefaults::removeStaleTemporariesLocked() {
  std::error_code ec;
  const std::string prefix = file_.filename().string() + ".";
  for (fs::directory_iterator it(file_.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    const bool temporary = std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                                       [](unsigned char c) { return std::isalnum(c) != 0; });
    std::error_code removeError;
    if (temporary && it->is_regular_file(removeError)) fs::remove(it->path(), removeError);
  }
}

// Moves the file out of the way, so the next save cannot overwrite what could not be read. When
// it cannot be moved either, saving is refused: its keys may still be there.
void UserDefaults::setAsideLocked(const std::string& why) {
  auto aside = file_;
  aside += ".corrupt";
  std::error_code ec;
  fs::rename(file_, aside, ec);
  if (ec) {
    refuseWrites_ = true;
    logWarning("UserDefaults: " + file_.string() + " " + why + " and cannot be set aside (" + ec.message() +
             "); starting with empty defaults and refusing to save over it");
    return;
  }
  logWarning("UserDefaults: " + file_.string() + " " + why + "; set aside as " + aside.filename().string() +
             ", starting with empty defaults");
}

void UserDefaults::loadLocked() {
  values_ = nlohmann::json::object();
  data_.clear();
  savedValues_ = nlohmann::json::object();
  savedData_.clear();
  refuseWrites_ = false;
  lastWriteFailed_ = false;
  dirty_ = false;

  std::error_code ec;
  removeStaleTemporariesLocked();
  const auto status = fs::symlink_status(file_, ec);
  if (status.type() == fs::file_type::not_found) return;
  std::optional<std::string> text;
  if (!ec) text = readWhole(file_);
  if (!text) {
    setAsideLocked("cannot be read");
    return;
  }

  nlohmann::json doc = parseJsonValue(*text).value_or(nlohmann::json());
  bool ok = doc.is_object();
  nlohmann::json values = nlohmann::json::object();
  std::map<std::string, Data> data;
  if (ok && doc.contains(kValues)) {
    ok = doc[kValues].is_object();
    if (ok) values = std::move(doc[kValues]);
  }
  if (ok && doc.contains(kData)) {
    ok = doc[kData].is_object();
    for (auto it = doc[kData].begin(); ok && it != doc[kData].end(); ++it) {
      std::optional<Data> bytes;
      if (it->is_string()) bytes = fromBase64(it->get<std::string>());
      ok = bytes.has_value() && !values.contains(it.key());
      if (ok) data[it.key()] = std::move(*bytes);
    }
  }
  if (!ok) {
    setAsideLocked("is not a defaults file");
    return;
  }
  values_ = std::move(values);
  data_ = std::move(data);
  savedValues_ = values_;
  savedData_ = data_;
}

bool UserDefaults::writeLocked() {
  // One line for a run of failed saves (every change retries): the next failure after a save that
  // worked is told again.
  auto fail = [this](const std::string& reason) {
    if (!lastWriteFailed_) {
      logWarning("UserDefaults: cannot save " + file_.string() + ": " + reason + "; the values stay in memory");
    }
    return false;
  };
  if (failWrites_) return fail(std::strerror(ENOSPC));
  if (refuseWrites_) {
    if (!lastWriteFailed_) {
      logWarning("UserDefaults: not saving over " + file_.string() + ", which could not be read or set aside");
    }
    return false;
  }

  const std::string text = fileText(values_, data_);
  int error = replaceFileWhole(file_, text);
  if (error == ENOSPC || error == EDQUOT) {
    // A full disk has no room for the copy, but a save no longer than the file (a sign-out taking
    // the user's session and password away) fits over it; the spaces padding it meanwhile keep
    // the file JSON.
    if (overwriteFileInPlace(file_, text, ' ') == 0) {
      savedValues_ = values_;
      savedData_ = data_;
      return true;
    }
    // Longer, with other changes waiting: the keys removed since still leave the file, which then
    // holds what it held without them, and the rest stays pending.
    removeFromFileInPlaceLocked();
  }
  if (error != 0) return fail(std::strerror(error));
  savedValues_ = values_;
  savedData_ = data_;
  return true;
}

void UserDefaults::removeFromFileInPlaceLocked() {
  nlohmann::json values = savedValues_;
  std::map<std::string, Data> data = savedData_;
  const std::size_t before = values.size() + data.size();
  for (auto it = values.begin(); it != values.end();) {
    it = values_.contains(it.key()) ? std::next(it) : values.erase(it);
  }
  std::erase_if(data, [this](const auto& entry) { return data_.count(entry.first) == 0; });
  if (values.size() + data.size() == before) return;  // nothing was removed
  if (overwriteFileInPlace(file_, fileText(values, data), ' ') != 0) return;
  savedValues_ = std::move(values);
  savedData_ = std::move(data);
}

const nlohmann::json* UserDefaults::valueLocked(const std::string& key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &*it;
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  const auto* v = valueLocked(key);
  if (v == nullptr) return std::nullopt;
  if (v->is_string()) return v->get<std::string>();
  if (v->is_boolean()) return v->get<bool>() ? "1" : "0";
  if (v->is_number()) return defaultsNumberText(*v);
  return std::nullopt;
}

bool UserDefaults::boolForKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  const auto* v = valueLocked(key);
  if (v == nullptr) return false;
  if (v->is_boolean()) return v->get<bool>();
  if (v->is_number()) return v->get<double>() != 0.0;
  if (v->is_string()) return textBool(v->get<std::string>());
  return false;
}

std::int64_t UserDefaults::integerForKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  const auto* v = valueLocked(key);
  if (v == nullptr) return 0;
  if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
  if (v->is_number_integer()) return textInteger(v->dump());
  if (v->is_number()) return saturatingInteger(v->get<double>());
  if (v->is_string()) return textInteger(v->get<std::string>());
  return 0;
}

double UserDefaults::doubleForKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  const auto* v = valueLocked(key);
  if (v == nullptr) return 0.0;
  if (v->is_boolean()) return v->get<bool>() ? 1.0 : 0.0;
  if (v->is_number()) return v->get<double>();
  if (v->is_string()) {
    const std::string text = v->get<std::string>();
    double d = std::strtod(text.c_str(), nullptr);
    return std::isfinite(d) ? d : 0.0;
  }
  return 0.0;
}

std::optional<Data> UserDefaults::dataForKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = data_.find(key);
  if (it == data_.end()) return std::nullopt;
  return it->second;
}

std::optional<nlohmann::json> UserDefaults::objectForKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  const auto* v = valueLocked(key);
  if (v == nullptr) return std::nullopt;
  return *v;
}

bool UserDefaults::hasKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return valueLocked(key) != nullptr || data_.count(key) != 0;
}

bool UserDefaults::storeLocked(const std::string& key, std::optional<nlohmann::json> value,
                               std::optional<Data> data) {
  const auto oldValue = values_.find(key);
  const auto oldData = data_.find(key);
  const bool sameValue = value ? (oldValue != values_.end() && *oldValue == *value) : oldValue == values_.end();
  const bool sameData = data ? (oldData != data_.end() && oldData->second == *data) : oldData == data_.end();
  if (sameValue && sameData) return !refuseWrites_ && !lastWriteFailed_;  // nothing to save

  values_.erase(key);
  data_.erase(key);
  if (value) values_[key] = std::move(*value);
  if (data) data_[key] = std::move(*data);
  dirty_ = true;
  if (!coalesced_) return flushLocked();
  scheduleFlushLocked();
  return !refuseWrites_ && !lastWriteFailed_;
}

bool UserDefaults::flushLocked() {
  if (!dirty_) return !refuseWrites_ && !lastWriteFailed_;
  lastWriteFailed_ = !writeLocked();
  dirty_ = lastWriteFailed_;
  return !lastWriteFailed_;
}

// One write at the end of this turn of the main queue, however many changes come before it.
void UserDefaults::scheduleFlushLocked() {
  const std::shared_ptr<Queue> queue = scheduler().mainQueue();
  // A flush posted to a queue that has since been replaced (a new scheduler) never runs: post again.
  if (flushPostedTo_.lock() == queue) return;
  flushPostedTo_ = queue;
  queue->async([this, alive = std::weak_ptr<int>(alive_)] {
    if (alive.expired()) return;
    std::lock_guard lock(mutex_);
    flushPostedTo_.reset();
    flushLocked();
  });
}

void UserDefaults::setWritesCoalesced(bool coalesced) {
  std::lock_guard lock(mutex_);
  coalesced_ = coalesced;
  if (!coalesced_) flushLocked();
}

UserDefaults::~UserDefaults() {
  std::lock_guard lock(mutex_);
  flushLocked();
}

bool UserDefaults::setString(const std::optional<std::string>& value, const std::string& key) {
  std::lock_guard lock(mutex_);
  if (!value) return storeLocked(key, std::nullopt, std::nullopt);
  return storeLocked(key, nlohmann::json(*value), std::nullopt);
}

bool UserDefaults::setBool(bool value, const std::string& key) {
  std::lock_guard lock(mutex_);
  return storeLocked(key, nlohmann::json(value), std::nullopt);
}

bool UserDefaults::setInteger(std::int64_t value, const std::string& key) {
  std::lock_guard lock(mutex_);
  return storeLocked(key, nlohmann::json(value), std::nullopt);
}

bool UserDefaults::setDouble(double value, const std::string& key) {
  std::lock_guard lock(mutex_);
  // JSON cannot hold NaN or infinity; storing 0 keeps the file readable.
  return storeLocked(key, nlohmann::json(std::isfinite(value) ? value : 0.0), std::nullopt);
}

bool UserDefaults::setData(const Data& value, const std::string& key) {
  std::lock_guard lock(mutex_);
  return storeLocked(key, std::nullopt, value);
}

bool UserDefaults::setObject(const nlohmann::json& value, const std::string& key) {
  std::lock_guard lock(mutex_);
  if (value.is_null() || value.is_discarded()) return storeLocked(key, std::nullopt, std::nullopt);
  return storeLocked(key, value, std::nullopt);
}

bool UserDefaults::removeObjectForKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  return storeLocked(key, std::nullopt, std::nullopt);
}

bool UserDefaults::synchronize() {
  std::lock_guard lock(mutex_);
  return flushLocked();
}

bool UserDefaults::isSaved(const std::string& key) const {
  std::lock_guard lock(mutex_);
  const auto value = values_.find(key);
  const auto saved = savedValues_.find(key);
  const bool sameValue = value == values_.end() ? saved == savedValues_.end()
                                                : saved != savedValues_.end() && *saved == *value;
  const auto bytes = data_.find(key);
  const auto savedBytes = savedData_.find(key);
  const bool sameData = bytes == data_.end() ? savedBytes == savedData_.end()
                                             : savedBytes != savedData_.end() && savedBytes->second == bytes->second;
  return sameValue && sameData;
}

}  // namespace platform
