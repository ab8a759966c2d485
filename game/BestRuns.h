// BestRuns: the ten longest runs (by survival time) with the best time, kills and level ever
// reached, as kept in the preferences. Reading is forgiving: entries that do not read as runs
// are left out, so a damaged value loses only what is damaged.
#pragma once

#include <string>
#include <vector>

#include "game/RunRecord.h"

struct BestRuns {
  /// How many runs are kept.
  static constexpr size_t KEPT = 10;

  /// The kept runs, longest first (equal times: the older first).
  std::vector<RunRecord> runs;
  /// The best values of every run ever recorded (kept or not).
  double bestSeconds = 0;
  int bestKills = 0;
  int bestLevel = 0;

  /// Records `run`: updates the best values and keeps it if it is among the KEPT longest.
  /// Returns its place from 0, or -1 when it is not kept.
  int Add(const RunRecord& run);
  /// The stored text: {"runs":[short records...],"best":{"seconds","kills","level"}}.
  std::string ToText() const;
  /// Reads the stored text; anything unreadable reads as no runs. `warning` gets a line when
  /// something was left out.
  static BestRuns FromText(const std::string& text, std::string* warning = nullptr);
};
