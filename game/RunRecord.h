// RunRecord: the facts of one run, from Play to its end — kept for the results screens, the best
// runs in the preferences and the balance report. Times are game seconds of the run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct RunRecord {
  /// How a run ended.
  enum class Outcome { Playing, Lose, Win, Quit };

  struct Upgrade {
    std::string name;
    int tier = 0;
    bool operator==(const Upgrade&) const = default;
  };

  Outcome outcome = Outcome::Playing;
  /// Game seconds played (the clock stops on planets and behind ads).
  double seconds = 0;
  int kills = 0;
  /// Highest experience level reached.
  int level = 1;
  /// The hull flown at the end, and every hull flown, in order.
  std::string hull;
  std::vector<std::string> hulls;
  /// Upgrades owned at the end (names and tiers, in order of first purchase).
  std::vector<Upgrade> upgrades;
  /// Names of the upgrades bought, one entry per purchase, in order.
  std::vector<std::string> bought;
  /// Waves begun.
  int waves = 0;
  /// Map number from 1, and the stored level it was played at.
  int map = 1;
  int stage = 1;
  /// Seed of the launch the run was played in, and its UTC day ("2025-03-14").
  uint64_t seed = 0;
  std::string date;
  int planetsUsed = 0;
  double damageDealt = 0;
  double damageTaken = 0;
  /// Run seconds at which each level from 2 up was reached.
  std::vector<double> levelTimes;
  /// Kills made during each wave, from wave 1.
  std::vector<int> killsPerWave;

  /// "lose", "win", "quit" or "playing".
  static const char* OutcomeName(Outcome outcome);
  /// Everything, for the balance report.
  nlohmann::json ToJson() const;
  /// The short form kept among the best runs: outcome, seconds, kills, level, hull, map, stage,
  /// seed, date.
  nlohmann::json ToBestJson() const;
  /// Reads either form; false (and `out` untouched) when a field has the wrong kind.
  static bool FromJson(const nlohmann::json& j, RunRecord& out);
};
