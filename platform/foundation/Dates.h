// Calendar dates in the device's time zone and text formats with the platform's date patterns.
//
// Times are seconds since 1970 (TimeInterval). The device zone is the process's local zone: by
// default whatever TZ or the system says; tests and the app's start-up set it with
// setDeviceTimeZone(). Change it only while no other thread formats dates (start-up, test set-up).
//
// Patterns: runs of the letters y, M, d, H, m, s and S are fields ("yyyy" four-digit year, "yy"
// its last two digits, "MM"/"M" month with or without a leading zero, likewise dd/d, HH/H,
// mm/m, ss/s; "S..." the fraction of the second, truncated, to as many digits as letters). Text
// between single quotes is literal ("''" is a quote); every other character is literal as well,
// including letters that are not fields and any non-ASCII text ("yyyy年MM月dd日").
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Environment.h"

namespace platform {

// Sets the device zone by its name ("Asia/Shanghai", "UTC"). False, and nothing changes, when
// no zone of that name is installed.
bool setDeviceTimeZone(const std::string& name);
// Sets the device zone to a fixed offset east of UTC (28800 for UTC+8).
void setDeviceTimeZoneOffset(int secondsEastOfUTC);
// Back to the zone the process started with.
void resetDeviceTimeZone();

class TimeZone {
 public:
  static TimeZone device() { return TimeZone(); }
  static TimeZone utc() { return fixedOffset(0); }
  static TimeZone fixedOffset(int secondsEastOfUTC) { return TimeZone(secondsEastOfUTC); }

  bool isDevice() const { return !offset_; }
  // Seconds east of UTC at the time `t` (the device zone may change with daylight saving).
  int offsetAt(TimeInterval t) const;

 private:
  TimeZone() = default;
  explicit TimeZone(int offset) : offset_(offset) {}
  std::optional<int> offset_;
};

// Gregorian calendar fields of a time in a zone.
struct DateComponents {
  int year = 1970;
  int month = 1;   // 1..12
  int day = 1;     // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  int weekday = 5;  // 1 = Sunday .. 7 = Saturday (1970-01-01 was a Thursday)
};

// None for a time that is not finite or out of the calendar's range.
std::optional<DateComponents> dateComponents(TimeInterval t, TimeZone zone = TimeZone::device());
// The time of the given fields (weekday is ignored); none when a field is out of its range
// (month 13, 30 February, hour 24...).
std::optional<TimeInterval> dateFromComponents(const DateComponents& c,
                                               TimeZone zone = TimeZone::device());
// True when both times fall on the same year, month and day in the zone.
bool isSameDay(TimeInterval a, TimeInterval b, TimeZone zone = TimeZone::device());

class DateFormatter {
 public:
  explicit DateFormatter(std::string format, TimeZone zone = TimeZone::device());

  const std::string& dateFormat() const { return format_; }
  // The empty text for a time that cannot be shown (not finite, out of range).
  std::string stringFromDate(TimeInterval t) const;
  // Parses the whole text; none when it does not match the pattern or names no valid date.
  // Fields the pattern lacks take 1970-01-01 00:00:00. A two-digit year is taken in the
  // century that puts it less than 80 years before and at most 20 years after now.
  std::optional<TimeInterval> dateFromString(std::string_view text) const;

  struct Element {
    char field = 0;    // 0: literal
    int count = 0;     // letters in the field
    std::string text;  // literal text
  };

 private:
  std::string format_;
  TimeZone zone_;
  std::vector<Element> elements_;
};

}  // namespace platform
