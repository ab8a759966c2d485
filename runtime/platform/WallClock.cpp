/*
 * Supplies the time through a replaceable source and converts between milliseconds, day numbers
 * and calendar dates. Date arithmetic and validation go through day numbers, so month lengths and
 * leap years are handled in one pair of functions. An empty source means the system clock, which
 * is the state the reset hook restores.
 */
#include "runtime/platform/WallClock.h"

#include <chrono>
#include <cstdio>

#include "runtime/core/Runtime.h"

namespace {
// Built on first use, so it does not depend on the order in which static objects are initialised.
WallClock::Source& CurrentSource() {
  static WallClock::Source source;
  return source;
}
void ResetSource() {
  CurrentSource() = nullptr;
}

// Days from civil and back (Gregorian, proleptic), after H. Hinnant's public-domain algorithms.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years start in March here, which puts the leap day last; January and February belong to the
  // year before.
  y -= m <= 2;
  // An era is 400 years, or 146097 days. Subtracting 399 first makes the division round down for
  // negative years.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 1970-01-01 becomes year 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 -
  // 719468 = 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

UtcDate CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  int64_t y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
  return {static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
}

// C++ division truncates toward zero, so a negative inexact quotient is lowered by one: -1 ms over
// a day's length gives day -1, 1969-12-31, not day 0.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The caller must have checked the length, as `s` is indexed without a bounds test. Signs and
// spaces are refused.
bool Digits(std::string_view s, size_t from, size_t count, int& out) {
  out = 0;
  for (size_t i = from; i < from + count; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    out = out * 10 + (s[i] - '0');
  }
  return true;
}
}  // namespace
REGISTER_RESET_HOOK(WallClock, ResetSource);

int64_t WallClock::SystemUnixMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t WallClock::NowUnixMilliseconds() {
  const Source& s = CurrentSource();
  return s ? s() : SystemUnixMilliseconds();
}

void WallClock::SetSource(Source source) {
  CurrentSource() = std::move(source);
}

UtcDate UtcDate::FromUnixMilliseconds(int64_t ms) {
  return CivilFromDays(FloorDiv(ms, 86400000));
}

std::optional<UtcDate> UtcDate::Parse(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  UtcDate d;
  if (!Digits(text, 0, 4, d.year) || !Digits(text, 5, 2, d.month) || !Digits(text, 8, 2, d.day))
    return std::nullopt;
  if (d.month < 1 || d.month > 12 || d.day < 1) return std::nullopt;
  // A day past the end of its month does not survive the round trip.
  if (CivilFromDays(d.DaysSinceEpoch()) != d) return std::nullopt;
  return d;
}

int64_t UtcDate::DaysSinceEpoch() const {
  return DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
}

UtcDate UtcDate::AddDays(int64_t days) const {
  return CivilFromDays(DaysSinceEpoch() + days);
}

std::string UtcDate::ToShortText() const {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
  return buf;
}

std::string FormatUtcTimestamp(int64_t ms) {
  UtcDate d = UtcDate::FromUnixMilliseconds(ms);
  // Flooring keeps this within 0..86399999 even before 1970: -1 ms gives 86399999, printed as
  // 23:59:59.999 on the previous day.
  int64_t inDay = ms - FloorDiv(ms, 86400000) * 86400000;
  int h = static_cast<int>(inDay / 3600000), m = static_cast<int>(inDay / 60000 % 60);
  int s = static_cast<int>(inDay / 1000 % 60), milli = static_cast<int>(inDay % 1000);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", d.year, d.month, d.day, h,
                m, s, milli);
  return buf;
}
