// BalanceReport: starwake --report DIR. It plays --runs bot runs from seeds S, S+1, ... — each
// one a program of its own (the runtime keeps process-wide registries, so runs never share a
// process), as many at once as the machine has cores — each until its first lost run or the
// time limit, and writes DIR/report.json (every run's facts and a summary) and DIR/report.png
// (the charts). The same command writes the same JSON again: nothing in it depends on the day,
// the machine or the order in which runs finish.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Options.h"
#include "ReportChart.h"
#include "game/RunRecord.h"

/// One bot run of the report: the games it played until its loss or the time limit.
struct ReportRun {
  uint64_t seed = 0;
  std::vector<RunRecord> games;
  /// Hull and upgrade names the game offered.
  std::vector<std::string> hulls;
  std::vector<std::string> upgrades;

  /// Game seconds played over all its games.
  double Survival() const;
  /// The facts of the run as the report lists them.
  nlohmann::json ToJson() const;
};

class BalanceReport {
 public:
  BalanceReport(const Options& options, std::filesystem::path executable);
  /// Plays the runs and writes the report; the process exit code (0, or 1 with a message).
  int Run();

  /// The report's summary of `runs`: median survival overall and per map, hulls reached and
  /// upgrades bought with the runs that did, and what no run reached.
  static nlohmann::json Summarise(const std::vector<ReportRun>& runs);
  /// What the charts show.
  static ChartData Chart(const std::vector<ReportRun>& runs, double limit);
  /// The median of `values` (0 for none).
  static double Median(std::vector<double> values);

 private:
  bool PlayAll(const std::filesystem::path& work, std::string& error);
  int Spawn(int index, const std::filesystem::path& work, std::string& error) const;
  bool ReadRun(int index, const std::filesystem::path& work, ReportRun& out,
               std::string& error) const;
  bool Write(const std::vector<ReportRun>& runs, std::string& error) const;

  Options _options;
  std::filesystem::path _executable;
  int _runs;
  uint64_t _seed;
  double _seconds;
};
