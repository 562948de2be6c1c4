/*
 * Converts between seconds since 1970 and calendar fields, and writes and reads dates by pattern.
 * The calendar arithmetic is done here on a count of days; the C library is asked only for the
 * device zone's offset at an instant. A DateFormatter splits its pattern into elements once, and
 * both formatting and parsing walk that list in order. The device zone is process-wide state held
 * in the TZ variable, which applyTZ sets for the three public zone setters.
 */
#include "platform/foundation/Dates.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace platform {
namespace {

// Beyond this the calendar arithmetic below and the C library stop agreeing.
constexpr double kMaxAbsTime = 1e12;  // about the year 33,000

// Keeps two zone changes from mixing their setenv and tzset steps. Readers of the zone do not take
// it.
std::mutex& zoneMutex() {
  static std::mutex m;
  return m;
}

// The TZ value the process started with (none: TZ was unset).
const std::optional<std::string>& startTZ() {
  static const std::optional<std::string> value = [] {
    const char* tz = std::getenv("TZ");
    return tz ? std::optional<std::string>(tz) : std::nullopt;
  }();
  return value;
}

// Reads startTZ() before touching the variable, because that value is captured on first use: read
// later, it would record the new zone and resetDeviceTimeZone() could not go back. The closing
// tzset() is needed since localtime_r is not required to look at TZ again by itself.
void applyTZ(const std::optional<std::string>& value) {
  std::lock_guard lock(zoneMutex());
  (void)startTZ();
  if (value) {
    ::setenv("TZ", value->c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

bool zoneInstalled(const std::string& name) {
  if (name == "UTC" || name == "GMT") return true;
  // The name becomes part of a path. An absolute name would replace the base directory altogether,
  // and ".." could climb out of it.
  if (name.empty() || name.front() == '/' || name.find("..") != std::string::npos) return false;
  const char* dir = std::getenv("TZDIR");
  std::filesystem::path base = dir && *dir ? dir : "/usr/share/zoneinfo";
  std::error_code ec;
  // With the error code, a file system failure counts as "not installed" instead of throwing.
  return std::filesystem::is_regular_file(base / name, ec);
}

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so that the leap day falls at the end; January and February
  // belong to the year before. 1970-01-01 becomes year 1969 with doy 306: era 4 and doe 135080
  // give 584388 + 135080 - 719468 = 0.
  y -= m <= 2;
  // Subtracting 399 makes the division round down for negative years, which keeps yoe within
  // 0..399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The month must already be 1..12, as it indexes the table.
int daysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

// Rounds towards minus infinity where C++ rounds towards zero: floorDiv(-1, 1000) is -1, so times
// before 1970 keep a remainder that is not negative.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

bool isField(char c) {
  return c == 'y' || c == 'M' || c == 'd' || c == 'H' || c == 'm' || c == 's' || c == 'S';
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Splits a pattern into fields and literals: "yyyy/MM" gives y with count 4, the literal "/" and M
// with count 2. Adjoining literal pieces are merged into one element, so two elements in a row
// without a literal between them are two fields, which dateFromString relies on.
std::vector<DateFormatter::Element> parsePattern(const std::string& format) {
  std::vector<DateFormatter::Element> out;
  auto literal = [&out](const std::string& text) {
    if (text.empty()) return;
    if (!out.empty() && out.back().field == 0) {
      out.back().text += text;
    } else {
      out.push_back({0, 0, text});
    }
  };
  for (std::size_t i = 0; i < format.size();) {
    char c = format[i];
    if (isAsciiLetter(c)) {
      std::size_t j = i;
      while (j < format.size() && format[j] == c) ++j;
      if (isField(c)) {
        out.push_back({c, static_cast<int>(j - i), {}});
      } else {
        literal(format.substr(i, j - i));
      }
      i = j;
    } else if (c == '\'') {
      // A doubled quote outside quoted text stands for one quote mark and opens nothing.
      if (i + 1 < format.size() && format[i + 1] == '\'') {
        literal("'");
        i += 2;
        continue;
      }
      std::string text;
      std::size_t j = i + 1;
      while (j < format.size()) {
        if (format[j] == '\'') {
          if (j + 1 < format.size() && format[j + 1] == '\'') {
            text += '\'';
            j += 2;
            continue;
          }
          break;
        }
        text += format[j++];
      }
      literal(text);
      i = j + 1;  // past the closing quote (an unclosed quote runs to the end)
    } else {
      // Non-ASCII text arrives here one byte at a time; the merging in literal() puts its UTF-8
      // sequences together again.
      literal(std::string(1, c));
      ++i;
    }
  }
  return out;
}

// The width counts digits without the sign, and longer numbers are not cut: padded(-5, 2) is
// "-05", padded(123, 2) is "123".
std::string padded(std::int64_t value, int width) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
  return value < 0 ? "-" + digits : digits;
}

}  // namespace

bool setDeviceTimeZone(const std::string& name) {
  if (!zoneInstalled(name)) return false;
  applyTZ(name);
  return true;
}

void setDeviceTimeZoneOffset(int secondsEastOfUTC) {
  // POSIX TZ counts hours west of UTC, so the sign flips: UTC+8 is "<+0800>-08:00:00".
  int a = std::abs(secondsEastOfUTC);
  std::string hhmm = padded(a / 3600, 2) + padded(a / 60 % 60, 2);
  std::string hms = padded(a / 3600, 2) + ":" + padded(a / 60 % 60, 2) + ":" + padded(a % 60, 2);
  bool east = secondsEastOfUTC >= 0;
  // The angle brackets allow a sign and digits in the zone's abbreviation. For -12600 the result
  // is "<-0330>+03:30:00".
  applyTZ("<" + std::string(east ? "+" : "-") + hhmm + ">" + (east ? "-" : "+") + hms);
}

void resetDeviceTimeZone() { applyTZ(startTZ()); }

// A fixed offset wins over the device zone. The range test must come before the cast, which is
// undefined for NaN or a value time_t cannot hold; such times get offset 0.
int TimeZone::offsetAt(TimeInterval t) const {
  if (offset_) return *offset_;
  if (!std::isfinite(t) || std::fabs(t) > kMaxAbsTime) return 0;
  auto tt = static_cast<std::time_t>(std::floor(t));
  std::tm tm{};
  if (::localtime_r(&tt, &tm) == nullptr) return 0;
  return static_cast<int>(tm.tm_gmtoff);
}

std::optional<DateComponents> dateComponents(TimeInterval t, TimeZone zone) {
  if (!std::isfinite(t) || std::fabs(t) > kMaxAbsTime) return std::nullopt;
  // Whole milliseconds, rounded, so that 1.23 shows as 1.230 and not 1.229.
  auto ms = static_cast<std::int64_t>(std::llround(t * 1000.0));
  // Rounding down matters before 1970: -0.5 is -500 ms, so second -1 and millisecond 500, shown in
  // UTC as 1969-12-31 23:59:59.500.
  std::int64_t seconds = floorDiv(ms, 1000);
  // The offset is added first, and the shifted time is then split as if it were UTC.
  std::int64_t local = seconds + zone.offsetAt(static_cast<double>(seconds));
  std::int64_t days = floorDiv(local, 86400);
  std::int64_t secOfDay = local - days * 86400;

  // Civil date from days (inverse of daysFromCivil).
  std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // mp counts months from March as 0, so 10 and 11 are January and February, and the year gets its
  // 1 back below. Day 0 has doy 306, hence mp 10, d 1, m 1 and year 369 + 1600 + 1 = 1970.
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;

  DateComponents c;
  c.year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
  c.month = static_cast<int>(m);
  c.day = static_cast<int>(d);
  c.hour = static_cast<int>(secOfDay / 3600);
  c.minute = static_cast<int>(secOfDay / 60 % 60);
  c.second = static_cast<int>(secOfDay % 60);
  c.millisecond = static_cast<int>(ms - seconds * 1000);
  c.weekday = static_cast<int>(((days + 4) % 7 + 7) % 7) + 1;  // 1970-01-01: Thursday (5)
  return c;
}

std::optional<TimeInterval> dateFromComponents(const DateComponents& c, TimeZone zone) {
  // The month is tested first because daysInMonth indexes its table with it. A leap second (60) is
  // refused.
  if (c.month < 1 || c.month > 12 || c.day < 1 || c.day > daysInMonth(c.year, c.month) ||
      c.hour < 0 || c.hour > 23 || c.minute < 0 || c.minute > 59 || c.second < 0 ||
      c.second > 59 || c.millisecond < 0 || c.millisecond > 999 || std::abs(c.year) > 30000) {
    return std::nullopt;
  }
  double local = static_cast<double>(daysFromCivil(c.year, static_cast<unsigned>(c.month),
                                                   static_cast<unsigned>(c.day)) * 86400 +
                                     c.hour * 3600 + c.minute * 60 + c.second);
  // The zone's offset depends on the instant we are looking for: guess, then correct once.
  double guess = local - zone.offsetAt(local);
  // Example for New York, where clocks go from -5 h to -4 h at 07:00 UTC: for 03:30 that day the
  // first offset is -5 h, the guess 08:30 UTC; the offset there is -4 h, which gives the right
  // 07:30 UTC.
  double t = local - zone.offsetAt(guess);
  return t + c.millisecond / 1000.0;
}

bool isSameDay(TimeInterval a, TimeInterval b, TimeZone zone) {
  auto x = dateComponents(a, zone);
  auto y = dateComponents(b, zone);
  // A time without a calendar date is on no day, so the answer is false even when both arguments
  // are the same such time.
  return x && y && x->year == y->year && x->month == y->month && x->day == y->day;
}

DateFormatter::DateFormatter(std::string format, TimeZone zone)
    : format_(std::move(format)), zone_(zone), elements_(parsePattern(format_)) {}

std::string DateFormatter::stringFromDate(TimeInterval t) const {
  auto c = dateComponents(t, zone_);
  if (!c) return {};
  std::string out;
  for (const auto& e : elements_) {
    switch (e.field) {
      case 0: out += e.text; break;
      // The double remainder keeps the two digits from going negative: year -1 gives 99.
      case 'y': out += e.count == 2 ? padded((c->year % 100 + 100) % 100, 2) : padded(c->year, e.count); break;
      case 'M': out += padded(c->month, e.count); break;
      case 'd': out += padded(c->day, e.count); break;
      case 'H': out += padded(c->hour, e.count); break;
      case 'm': out += padded(c->minute, e.count); break;
      case 's': out += padded(c->second, e.count); break;
      case 'S': {
        // Three digits first, then cut or filled with zeros on the right: 230 ms is "2" for S and
        // "23000" for SSSSS.
        std::string digits = padded(c->millisecond, 3);
        digits.resize(static_cast<std::size_t>(e.count), '0');
        out += digits;
        break;
      }
      default: break;
    }
  }
  return out;
}

// Walks the elements with `pos` as the place in the text. Literals must match exactly, fields take
// ASCII digits, and the collected fields are checked for range only at the end, by
// dateFromComponents.
std::optional<TimeInterval> DateFormatter::dateFromString(std::string_view text) const {
  DateComponents c;
  double fraction = 0;
  bool twoDigitYear = false;
  std::size_t pos = 0;
  for (std::size_t i = 0; i < elements_.size(); ++i) {
    const auto& e = elements_[i];
    if (e.field == 0) {
      // substr throws when pos is past the end, but pos only moves over characters that were
      // found, so it is at most the text's size.
      if (text.substr(pos, e.text.size()) != e.text) return std::nullopt;
      pos += e.text.size();
      continue;
    }
    // A field followed directly by another number field takes exactly its width ("yyyyMMdd");
    // otherwise it takes what digits there are, up to a sensible width ("yyyy-M-d").
    bool abutting = i + 1 < elements_.size() && elements_[i + 1].field != 0;
    // "yyyyMMdd" cuts 20240307 into 2024, 03 and 07, while the single H of "H:mm" still accepts
    // both digits of 14.
    std::size_t maxDigits = abutting ? static_cast<std::size_t>(e.count)
                            : e.field == 'y' ? std::max(e.count, 4)
                            : e.field == 'S' ? std::max(e.count, 9)
                                             : std::max(e.count, 2);
    std::size_t start = pos;
    while (pos < text.size() && pos - start < maxDigits && text[pos] >= '0' && text[pos] <= '9') {
      ++pos;
    }
    std::size_t digits = pos - start;
    if (digits == 0 || (abutting && digits != static_cast<std::size_t>(e.count))) {
      return std::nullopt;
    }
    // Nine digits are the most that surely fit in an int.
    if (digits > 9) return std::nullopt;
    int value = 0;
    for (char ch : text.substr(start, digits)) value = value * 10 + (ch - '0');
    switch (e.field) {
      case 'y':
        c.year = value;
        // A "yy" field at the end or before a literal may read four digits; "2024" is then a full
        // year and gets no century.
        twoDigitYear = e.count == 2 && digits == 2;
        break;
      case 'M': c.month = value; break;
      case 'd': c.day = value; break;
      case 'H': c.hour = value; break;
      case 'm': c.minute = value; break;
      case 's': c.second = value; break;
      // Divides by the digits actually read: "5" is 0.5 and "05" is 0.05.
      case 'S': fraction = value / std::pow(10.0, static_cast<double>(digits)); break;
      default: break;
    }
  }
  if (pos != text.size()) return std::nullopt;
  if (twoDigitYear) {
    int nowYear = 2000;
    if (auto now = dateComponents(environment().now(), zone_)) nowYear = now->year;
    // With 2024 as the current year, 44 becomes 2044 and stays, while 45 becomes 2045, over the
    // limit, and drops to 1945.
    int year = nowYear / 100 * 100 + c.year;
    if (year > nowYear + 20) year -= 100;
    if (year <= nowYear - 80) year += 100;
    c.year = year;
  }
  auto t = dateFromComponents(c, zone_);
  if (!t) return std::nullopt;
  // The fraction is added here and not through c.millisecond, which would lose digits beyond the
  // third.
  return *t + fraction;
}

}  // namespace platform
