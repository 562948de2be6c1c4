/*
 * Checks turning points in time into text and back by pattern, mostly in a device time zone that
 * each test sets for itself. Times are seconds since 1970 in UTC, and the zone matters when they
 * are split into calendar fields or put together again. Formatter, parser and component functions
 * are tested alone and then against each other. Input that has no answer must give an empty text
 * or an empty optional.
 */
#include "platform/foundation/Dates.h"

#include <gtest/gtest.h>

#include <limits>

namespace app::test {
using namespace ::platform;
namespace {

// 2016-06-16 10:30:05.678 UTC.
constexpr TimeInterval kJune16 = 1466073005.678;

// The device zone and the shared environment outlive a single test, so both are put back after
// each one; otherwise a zone or a fixed clock would leak into the next test.
class DatesTest : public ::testing::Test {
 protected:
  void TearDown() override {
    resetDeviceTimeZone();
    environment().reset();
  }
};

TEST_F(DatesTest, FormatsThePatternsInUseInTheDeviceZone) {
  struct Case {
    const char* zone;
    TimeInterval t;
    const char* pattern;
    const char* expected;
  };
  // Fractions are cut, not rounded: .678 under "SS" gives 67. Yet 1.23 must give 23 although the
  // nearest double lies slightly below it, so cutting the raw product, 22.99..., would be wrong.
  // The time -1 checks that seconds before 1970 round down into the previous day.
  const Case cases[] = {
      {"Asia/Shanghai", kJune16, "yyyyMMddHHmmss", "20160616183005"},
      {"Asia/Shanghai", kJune16, "yyyyMM", "201606"},
      {"Asia/Shanghai", kJune16, "yyyy-M-d", "2016-6-16"},
      {"Asia/Shanghai", kJune16, "yyyy-MM-d", "2016-06-16"},
      {"Asia/Shanghai", kJune16, "yyyyMMdd", "20160616"},
      {"Asia/Shanghai", kJune16, "yyyy-MM-dd HH:mm:ss.SS", "2016-06-16 18:30:05.67"},
      {"Asia/Shanghai", kJune16, "yyyy-MM-dd HH:mm:ss.SSS", "2016-06-16 18:30:05.678"},
      {"Asia/Shanghai", kJune16, "yyyy年MM月dd日", "2016年06月16日"},
      {"Asia/Shanghai", kJune16, "yyyy/MM/dd", "2016/06/16"},
      {"Asia/Shanghai", kJune16, "yy-M-d H:m:s", "16-6-16 18:30:5"},
      {"Asia/Shanghai", kJune16, "'at' HH 'o''clock' ''", "at 18 o'clock '"},
      {"Asia/Shanghai", 1.23, "ss.SS", "01.23"},
      // Late evening on 31 December in UTC is already the next year in Shanghai.
      {"UTC", 1483221600, "yyyy-MM-dd HH:mm", "2016-12-31 22:00"},
      {"Asia/Shanghai", 1483221600, "yyyy-MM-dd HH:mm", "2017-01-01 06:00"},
      {"America/New_York", kJune16, "yyyy-MM-dd HH:mm", "2016-06-16 06:30"},  // summer time
      {"America/New_York", 1453000000, "HH:mm", "22:06"},                     // winter
      {"UTC", -1, "yyyy-MM-dd HH:mm:ss", "1969-12-31 23:59:59"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + c.pattern);
    ASSERT_TRUE(setDeviceTimeZone(c.zone));
    EXPECT_EQ(DateFormatter(c.pattern).stringFromDate(c.t), c.expected);
  }
}

TEST_F(DatesTest, ParsesWholeTextsAndRefusesTheRest) {
  struct Case {
    const char* pattern;
    const char* text;
    std::optional<TimeInterval> expected;  // in UTC+8
  };
  // Fields the pattern lacks take their lowest value: "201606" is 1 June at midnight in UTC+8,
  // 1464710400. A single "M" or "d" also takes two digits, while "MMdd" needs exactly two for
  // each, so "2016616" runs out of digits.
  const Case cases[] = {
      {"yyyyMMddHHmmss", "20160616183005", 1466073005},
      {"yyyy-M-d", "2016-6-16", 1466006400},
      {"yyyy-M-d", "2016-06-16", 1466006400},
      {"yyyy-MM-dd HH:mm:ss.SS", "2016-06-16 18:30:05.67", 1466073005.67},
      {"yyyyMM", "201606", 1464710400},
      {"yyyy年MM月dd日", "2016年06月16日", 1466006400},
      {"yyyyMMdd", "2016616", std::nullopt},     // a digit short
      {"yyyyMMdd", "201606161", std::nullopt},   // text left over
      {"yyyy-MM-dd", "2016-02-30", std::nullopt},
      {"yyyy-MM-dd", "2016-13-01", std::nullopt},
      {"yyyy-MM-dd", "2016/06/16", std::nullopt},
      {"yyyy-MM-dd", "", std::nullopt},
      {"HH:mm", "24:00", std::nullopt},
  };
  setDeviceTimeZoneOffset(8 * 3600);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " <- " + c.text);
    auto t = DateFormatter(c.pattern).dateFromString(c.text);
    // This has to stop the case on a mismatch, since the comparison below reads the expected value
    // whenever a time was parsed.
    ASSERT_EQ(t.has_value(), c.expected.has_value());
    if (t) {
      // Doubles of this size are about 2.4e-7 apart, so the tolerance is a few steps wide.
      EXPECT_NEAR(*t, *c.expected, 1e-6);
    }
  }
}

TEST_F(DatesTest, FormatAndParseAgreeInEveryZone) {
  struct Pattern {
    const char* text;
    double precision;  // what the pattern keeps of a second
  };
  const Pattern patterns[] = {{"yyyyMMddHHmmss", 1}, {"yyyy-MM-dd HH:mm:ss.SS", 0.01},
                              {"yyyy-M-d H:m:s", 1}};
  // Chosen for their edges: the epoch, midnight on 29 February 2000, a fraction, the last second
  // of 2016 in UTC, and 07:00 UTC on 13 March 2016, when New York jumps from 02:00 to 03:00.
  const TimeInterval times[] = {0, 951782400, 1466073005.67, 1483228799, 1457852400};
  for (const char* zone : {"UTC", "Asia/Shanghai", "America/New_York", "Asia/Kolkata"}) {
    ASSERT_TRUE(setDeviceTimeZone(zone));
    for (const auto& pattern : patterns) {
      DateFormatter f(pattern.text);
      for (TimeInterval t : times) {
        SCOPED_TRACE(std::string(zone) + " " + pattern.text + " " + std::to_string(t));
        auto back = f.dateFromString(f.stringFromDate(t));
        ASSERT_TRUE(back);
        // Formatting truncates: the parsed time is at most one unit of precision earlier.
        EXPECT_LE(*back, t + 1e-6);
        // For 1466073005.67 and a pattern of whole seconds the parsed time is 1466073005, later
        // than the bound of 1466073004.67.
        EXPECT_GT(*back, t - pattern.precision);
      }
    }
  }
}

TEST_F(DatesTest, ExplicitZoneIgnoresTheDeviceZone) {
  ASSERT_TRUE(setDeviceTimeZone("America/New_York"));
  EXPECT_EQ(DateFormatter("yyyy-MM-dd HH:mm", TimeZone::utc()).stringFromDate(kJune16),
            "2016-06-16 10:30");
  // The offset is -12600 seconds, three and a half hours west, so 10:30 UTC becomes 07:00. The
  // sign applies to the sum of hours and half hour.
  EXPECT_EQ(DateFormatter("HH:mm", TimeZone::fixedOffset(-(3 * 3600 + 1800))).stringFromDate(kJune16),
            "07:00");
}

TEST_F(DatesTest, ComponentsAndSameDayFollowTheDeviceZone) {
  setDeviceTimeZoneOffset(8 * 3600);
  auto c = dateComponents(kJune16);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->year, 2016);
  EXPECT_EQ(c->month, 6);
  EXPECT_EQ(c->day, 16);
  EXPECT_EQ(c->hour, 18);
  // Weekdays count from Sunday as 1.
  EXPECT_EQ(c->weekday, 5);  // a Thursday
  // The comparison is exact, so the components must carry the fraction of the second as well.
  EXPECT_EQ(dateFromComponents(*c), 1466073005.678);

  // 15:59 and 16:01 UTC fall on different days in UTC+8, on the same day in UTC.
  const TimeInterval before = 1466092740;
  const TimeInterval after = 1466092860;
  EXPECT_FALSE(isSameDay(before, after));
  EXPECT_TRUE(isSameDay(before, after, TimeZone::utc()));
}

TEST_F(DatesTest, BadInputGivesNoneOrEmptyText) {
  EXPECT_FALSE(setDeviceTimeZone("Not/AZone"));
  EXPECT_FALSE(setDeviceTimeZone("../../etc/passwd"));
  EXPECT_EQ(DateFormatter("yyyy").stringFromDate(std::numeric_limits<double>::quiet_NaN()), "");
  // A finite number can still be too large for a calendar date, so checking for NaN and infinity
  // alone would not be enough.
  EXPECT_EQ(DateFormatter("yyyy").stringFromDate(1e300), "");
  EXPECT_FALSE(dateComponents(std::numeric_limits<double>::infinity()));
  // 30 February is refused, not carried over into March.
  EXPECT_FALSE(dateFromComponents({2016, 2, 30}));
}

TEST_F(DatesTest, TwoDigitYearsLandNearNow) {
  setDeviceTimeZoneOffset(0);
  // The century is chosen relative to the current time, so the clock must be fixed or the expected
  // years would shift. From 2016 the window runs from 1937 to 2036: "36" lies 20 years ahead and
  // is kept, "37" would lie 21 ahead and falls back a century.
  environment().setNow(1466073005);  // 2016
  DateFormatter f("yy-MM-dd");
  EXPECT_EQ(dateComponents(*f.dateFromString("36-01-01"))->year, 2036);
  EXPECT_EQ(dateComponents(*f.dateFromString("37-01-01"))->year, 1937);
  EXPECT_EQ(dateComponents(*f.dateFromString("99-01-01"))->year, 1999);
}

}  // namespace
}  // namespace app::test
