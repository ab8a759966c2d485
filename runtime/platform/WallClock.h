// WallClock: the calendar time of the device (UTC), for the services kit's dates and stamps.
// Frames never read it: the frame clock is Time. Tests replace the source with a fixed or
// stepped clock; every new Runtime puts the system clock back.
//
// UtcDate: a day of the proleptic Gregorian calendar, with the one short-date text the kit
// stores ("2025-03-14"), so a stored day reads back the same on every machine and locale.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class WallClock {
 public:
  /// Milliseconds since the Unix epoch (UTC) now, from the current source.
  static int64_t NowUnixMilliseconds();
  /// Whole seconds since the Unix epoch, truncated toward zero.
  static int64_t NowUnixSeconds() { return NowUnixMilliseconds() / 1000; }

  using Source = std::function<int64_t()>;
  /// Replaces the source of the time (tests); an empty function restores the system clock.
  static void SetSource(Source source);
  /// The system clock's milliseconds since the Unix epoch.
  static int64_t SystemUnixMilliseconds();
};

struct UtcDate {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31

  /// The UTC day that contains `unixMilliseconds`.
  static UtcDate FromUnixMilliseconds(int64_t unixMilliseconds);
  /// Today in UTC, from WallClock.
  static UtcDate Today() { return FromUnixMilliseconds(WallClock::NowUnixMilliseconds()); }
  /// Reads the short-date text "yyyy-MM-dd"; nothing when the text is not exactly a valid date.
  static std::optional<UtcDate> Parse(std::string_view text);

  /// Days since 1970-01-01 (negative before it).
  int64_t DaysSinceEpoch() const;
  /// The date `days` days later (earlier when negative).
  UtcDate AddDays(int64_t days) const;
  /// The short-date text "yyyy-MM-dd".
  std::string ToShortText() const;

  bool operator==(const UtcDate&) const = default;
};

/// ISO 8601 text of a UTC instant with milliseconds: "2025-03-14T09:26:53.589Z".
std::string FormatUtcTimestamp(int64_t unixMilliseconds);
