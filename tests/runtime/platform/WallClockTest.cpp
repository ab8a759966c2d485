// UTC dates and stamps: the one short-date text, day arithmetic across months, years and leap
// days, strict parsing, and a clock tests can replace.
#include <gtest/gtest.h>

#include "runtime/core/Runtime.h"
#include "runtime/platform/WallClock.h"

namespace {

// Checks calendar conversion in both directions, from a millisecond count to text and from text to
// a date, then the clock that supplies the current time. The date tests are tables of fixed inputs
// and do not depend on when they run. The clock test replaces the time source, which is shared
// state that a new Runtime resets.
TEST(UtcDateTest, DaysOfUnixMillisecondsAndTheirShortText) {
  struct Case {
    int64_t ms;
    const char* text;
  };
  // 86399999 is the last millisecond of the first day and 86400000 the first of the next. For -1
  // the division must round down: rounding toward zero would give day 0 instead of 1969-12-31.
  for (Case c : {Case{0, "1970-01-01"}, Case{86399999, "1970-01-01"}, Case{86400000, "1970-01-02"},
                 Case{-1, "1969-12-31"}, Case{951782400000, "2000-02-29"},
                 Case{1741910400000, "2025-03-14"}, Case{4102444800000, "2100-01-01"}})
    EXPECT_EQ(UtcDate::FromUnixMilliseconds(c.ms).ToShortText(), c.text) << c.ms;
}

TEST(UtcDateTest, AddingDaysCrossesMonthsYearsAndLeapDays) {
  struct Case {
    const char* from;
    int days;
    const char* to;
  };
  // 2024 is a leap year, but 2100 is not, being divisible by 100 and not by 400, so its 28
  // February leads to 1 March.
  for (Case c : {Case{"2025-03-14", 1, "2025-03-15"}, Case{"2025-01-31", 1, "2025-02-01"},
                 Case{"2024-02-28", 1, "2024-02-29"}, Case{"2023-02-28", 1, "2023-03-01"},
                 Case{"2100-02-28", 1, "2100-03-01"}, Case{"2025-12-31", 1, "2026-01-01"},
                 Case{"2025-01-01", -1, "2024-12-31"}}) {
    std::optional<UtcDate> d = UtcDate::Parse(c.from);
    // ASSERT leaves the test here, so an empty optional is never dereferenced below.
    ASSERT_TRUE(d) << c.from;
    EXPECT_EQ(d->AddDays(c.days).ToShortText(), c.to) << c.from << " + " << c.days;
  }
}

TEST(UtcDateTest, OnlyExactShortDatesParse) {
  for (const char* bad : {"", "NoDate", "2025-3-14", "14/03/2025", "03/14/2025", "2025-02-30",
                          "2025-13-01", "2025-00-10", "2025-01-00", "2025-01-01 ", "20x5-01-01"})
    EXPECT_FALSE(UtcDate::Parse(bad)) << bad;
  EXPECT_EQ(UtcDate::Parse("2024-02-29")->day, 29);
}

TEST(UtcDateTest, TimestampsAreIsoWithMilliseconds) {
  EXPECT_EQ(FormatUtcTimestamp(0), "1970-01-01T00:00:00.000Z");
  EXPECT_EQ(FormatUtcTimestamp(1741944413589), "2025-03-14T09:26:53.589Z");
  // One millisecond before the epoch must borrow from the seconds, giving .999 and not a negative
  // fraction.
  EXPECT_EQ(FormatUtcTimestamp(-1), "1969-12-31T23:59:59.999Z");
}

TEST(WallClockTest, ASetSourceIsUsedUntilTheNextRuntime) {
  Runtime first;
  WallClock::SetSource([] { return int64_t{1741944413589}; });
  EXPECT_EQ(WallClock::NowUnixSeconds(), 1741944413);
  EXPECT_EQ(UtcDate::Today().ToShortText(), "2025-03-14");
  // Built while the first Runtime is still alive, so it is construction that drops the set source.
  Runtime second;
  int64_t system = WallClock::SystemUnixMilliseconds();
  // The two readings are taken at slightly different moments, hence a tolerance of five seconds.
  EXPECT_NEAR(static_cast<double>(WallClock::NowUnixMilliseconds()), static_cast<double>(system),
              5000.0);
}

}  // namespace
