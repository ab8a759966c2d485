// Options: the command line of the starwake program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Options {
  bool headless = false;
  bool autoplay = false;
  bool dev = false;     // development build switches on (debug logs, forced test settings)
  bool stress = false;  // the stress scene, measured frame by frame
  bool noDraw = false;  // headless without a renderer: nothing is ever drawn
  std::optional<uint64_t> seed;
  std::optional<double> seconds;  // game seconds to run; headless runs default to DEFAULT_SECONDS
  std::string dataDir;
  std::string assetsDir;
  std::string screenshot;
  std::string inputScript;
  std::string analyticsUrl;  // base address of the analytics service, ending in "/v"
  /// With --autoplay: lost runs after which the program ends; with --report: runs to play.
  std::optional<int> runs;
  /// Folder of the balance report (report mode), and the file run records are written to.
  std::string report;
  std::string record;

  static constexpr double DEFAULT_HEADLESS_SECONDS = 5.0;
  /// The balance report's defaults: runs, first seed, game seconds per run.
  static constexpr int DEFAULT_REPORT_RUNS = 20;
  static constexpr uint64_t DEFAULT_REPORT_SEED = 1;
  static constexpr double DEFAULT_REPORT_SECONDS = 900.0;
  static constexpr int MAX_RUNS = 10000;

  /// Parses argv; on a bad or unknown option returns nullopt and fills `error`.
  static std::optional<Options> Parse(const std::vector<std::string>& args, std::string& error);
  /// The usage text.
  static std::string Usage();
};
