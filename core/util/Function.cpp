/*
 * Gathers stateless helpers for dates, form checks, text conversion and the caches folder. The
 * form checks share one whole-text pattern match that fails for no text. Cache sizing and cleaning
 * both find the folder first and then work from a complete list of what lies below it. The current
 * time and the data folder come from the platform environment.
 */
#include "core/util/Function.h"

#include <sys/stat.h>

#include <system_error>
#include <vector>

#include "platform/foundation/Dates.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/Regex.h"
#include "platform/foundation/Text.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// The whole text has to match, so patterns without a closing "$" still refuse extra characters at
// the end.
bool matches(const std::optional<std::string>& text, std::string_view pattern) {
  return text && platform::matchesWhole(*text, pattern);
}

// Needs two characters from `at` on; hexString makes sure of that. "1F" gives 1 * 16 + 15 = 31,
// and one bad digit makes the whole pair 0.
int hexPair(const std::string& text, std::size_t at) {
  int value = 0;
  for (std::size_t i = at; i < at + 2; ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return 0;
    value = value * 16 + digit;
  }
  return value;
}

// Every path below `root`, at every depth, in the order a walk lists them. Errors end the walk.
std::vector<fs::path> listBelow(const fs::path& root) {
  std::vector<fs::path> out;
  std::error_code ec;
  fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
  // The list is finished before a caller touches any item, so removing files cannot disturb the
  // walk. After an error it holds what was found until then.
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) out.push_back(it->path());
  return out;
}

std::optional<fs::path> existingCachesFolder() {
  // The environment makes its folders when asked; an app whose caches folder is gone still
  // reads it as gone, so look before asking.
  const fs::path caches = platform::environment().dataDirectory() / "Library" / "Caches";
  std::error_code ec;
  if (!fs::is_directory(caches, ec)) return std::nullopt;
  return caches;
}

}  // namespace

std::string Function::getStringCurrentDateWithFormate(const std::string& format) {
  return platform::DateFormatter(format).stringFromDate(platform::environment().now());
}

std::string Function::getCurrentTimeWithFormate(const std::string& format) {
  return getStringCurrentDateWithFormate(format);
}

std::string Function::getCurrentDataForTimeStamp() {
  return getStringCurrentDateWithFormate("yyyyMMddHHmmss");
}

bool Function::predicateTel(const std::optional<std::string>& text) {
  // In the 15 branch, \D inside the negated class shuts out non-digits, which leaves the digits
  // other than 4: 153 can pass, 154 cannot.
  return matches(text, R"(^((13[0-9])|(15[^4,\D])|(18[0,0-9]))\d{8}$)");
}

bool Function::samplePredicateTel(const std::optional<std::string>& text) {
  return matches(text, R"(^[1]\d{10}$)");
}

bool Function::predicateCarPlateNumber(const std::optional<std::string>& text) {
  return matches(text, "^[A-Za-z][A-Za-z0-9]{5}");
}

bool Function::predicateIdentityNumber(const std::optional<std::string>& text) {
  return text && !text->empty() && matches(text, "^[1-9][0-9]{16}[0-9xX]$");
}

bool Function::predicateLicenseNumber(const std::optional<std::string>& text) {
  return text && !text->empty() && matches(text, "^[A-Za-z0-9]{15}$");
}

// ".5" passes because the whole part may be empty; "12." fails because a point needs a decimal
// after it.
bool Function::verificationCarPrice(const std::optional<std::string>& text) {
  // The possessive "{0,3}+" of the original pattern changes nothing here (a digit can never
  // match the "." that follows), so the plain quantifier is the same check.
  return matches(text, R"([0-9]{0,3}\.[0-9]{1,2}|[0-9]{0,3})");
}

bool Function::predicateInteger(const std::optional<std::string>& text) {
  return matches(text, "^[0-9]{1}");
}

bool Function::predicateMyVIN(const std::optional<std::string>& text) {
  if (!text) return false;
  const std::size_t length = platform::utf16Length(*text);
  if (length == 17) {
    // The second pattern refuses 17 characters that are all letters or all digits. The shorter
    // lengths below have no such rule, so six digits pass.
    return matches(text, "^[a-zA-Z0-9]{17}") && !matches(text, "^[a-zA-Z]{17}$|^[0-9]{17}$");
  }
  if (length == 5 || length == 6 || length == 11) {
    return matches(text, "^[a-zA-Z0-9]{5}$|^[a-zA-Z0-9]{6}$|^[a-zA-Z0-9]{11}");
  }
  return false;
}

bool Function::predicateHanZi(const std::optional<std::string>& text, std::size_t maxLength) {
  // `maxLength` must be at least 2, or the bounds of the quantifier are reversed.
  return matches(text, "[一-龥]{2," + std::to_string(maxLength) + "}");
}

bool Function::predicateEngineNumber(const std::optional<std::string>& text) {
  return matches(text, "^[A-Za-z0-9]{1,16}");
}

bool Function::isEmptyOrNull(const std::optional<std::string>& text) {
  return !text || platform::trim(*text).empty();
}

int32_t Function::charNumber(const std::string& text) {
  // Counts the non-zero halves of one UTF-16 unit: U+4E2D gives 2, but U+4E00 gives 1 because its
  // low byte is zero.
  const auto countUnit = [](char32_t unit) { return ((unit & 0xff) != 0) + ((unit >> 8) != 0); };
  int32_t count = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    // Length 0 marks a continuation byte (0x80 to 0xBF), which cannot start a character.
    const std::size_t length = b0 < 0x80 ? 1 : b0 >= 0xf0 ? 4 : b0 >= 0xe0 ? 3 : b0 >= 0xc0 ? 2 : 0;
    if (length == 0 || i + length > text.size() ||
        !platform::isValidUtf8(std::string_view(text).substr(i, length))) {
      // Adds 2 for each such byte and moves on by one, so reading picks up again at the next valid
      // character.
      count += countUnit(0xfffd);  // a byte that starts no character reads as U+FFFD
      ++i;
      continue;
    }
    // The mask keeps the value bits of the lead byte: for length 3, 0x7f >> 3 is 0x0f.
    char32_t cp = length == 1 ? b0 : (b0 & (0x7f >> length));
    for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (text[i + k] & 0x3f);
    if (cp >= 0x10000) {
      // Beyond U+FFFF a character takes two UTF-16 units, each counted by itself: U+1F600 is D83D
      // and DE00, which gives 2 + 1 = 3.
      count += countUnit(0xd800 + ((cp - 0x10000) >> 10)) + countUnit(0xdc00 + ((cp - 0x10000) & 0x3ff));
    } else {
      count += countUnit(cp);
    }
    i += length;
  }
  return count;
}

platform::Color Function::hexString(const std::string& text, double alpha) {
  std::string digits;
  for (char c : text)
    if (c != '#') digits.push_back(c);
  // Guarantees the six characters read below. Characters after the sixth are ignored, so "#FF8000"
  // gives 255, 128, 0 with or without a tail.
  if (digits.size() <= 5) return platform::Color::white();
  return platform::Color::rgb(hexPair(digits, 0), hexPair(digits, 2), hexPair(digits, 4), alpha);
}

std::optional<std::string> Function::getYearAndMonthWithSeperatStr(const std::string& date) {
  const auto parts = platform::split(date, "-");
  if (parts.size() < 2) return std::nullopt;
  return platform::format("%@年%@月", parts[0], parts[1]);
}

std::optional<std::string> Function::getDetailDateWithSeperatStr(const std::string& date) {
  const auto parts = platform::split(date, "-");
  if (parts.size() < 3) return std::nullopt;
  // "2020-05-17" becomes "2020年05月17", with no character after the day.
  return platform::format("%@年%@月%@", parts[0], parts[1], parts[2]);
}

std::optional<std::string> Function::getYearWithSeperatStr(const std::string& date) {
  const auto parts = platform::split(date, "-");
  // Two parts are required though one is used, so "2020" alone gives none.
  if (parts.size() < 2) return std::nullopt;
  return platform::format("%@年", parts[0]);
}

std::string Function::getDateWithFormate(const std::string& /*format*/, const std::string& date) {
  const auto parts = platform::split(date, "-");
  if (parts.size() >= 2) return platform::format("%@-%@-01", parts[0], parts[1]);
  // Without a "-", fixed positions are used: "2020/05/17" gives "2020" and "05", so the result is
  // "2020-05-01".
  return platform::format("%@-%@-01", platform::utf16Substring(date, 0, 4),
                          platform::utf16Substring(date, 5, 2));
}

int64_t Function::fileSizeAtPath(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return 0;
  return static_cast<int64_t>(info.st_size);
}

std::string Function::memorySizeText(uint64_t bytes) {
  // 1572864 bytes divided by 2^20 is 1.5, shown as "1.50MB".
  return platform::format("%.2fMB", static_cast<double>(bytes) / 1048576.0);
}

std::optional<std::string> Function::getMemorySizeAtPath() {
  const auto caches = existingCachesFolder();
  if (!caches) return std::nullopt;
  uint64_t total = 0;
  // Folders in the list add the size of their own entry, and links add their own size, not their
  // target's. An empty caches folder gives "0.00MB", a missing one none.
  for (const auto& path : listBelow(*caches)) total += static_cast<uint64_t>(fileSizeAtPath(path));
  return memorySizeText(total);
}

void Function::removeCachesContents() {
  const auto caches = existingCachesFolder();
  if (!caches) return;
  // Listed once; an item inside a folder removed earlier is gone by the time it comes up.
  for (const auto& path : listBelow(*caches)) {
    std::error_code ec;
    // symlink_status looks at the link itself, so a link whose target is gone is still removed; a
    // plain exists would follow it and skip it. remove_all deletes the link and leaves its target
    // alone.
    if (fs::exists(fs::symlink_status(path, ec))) fs::remove_all(path, ec);
  }
}

void Function::cleanMemeryWithSuccessBlock(platform::Queue& queue, std::function<void()> success,
                                           std::function<void()> /*fail*/) {
  // The callback is moved into the task because this call may return before the task runs.
  queue.async([success = std::move(success)] {
    removeCachesContents();
    // Runs even when some items could not be removed, since those errors are dropped. The test is
    // needed because calling an empty std::function throws.
    if (success) success();
  });
}

}  // namespace app
