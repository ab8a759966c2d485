// Options: the command line of the starwake program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Options {
  bool headless = false;
  bool autoplay = false;
  bool dev = false;  // development build switches on (debug logs, forced test settings)
  std::optional<uint64_t> seed;
  std::optional<double> seconds;  // game seconds to run; headless runs default to DEFAULT_SECONDS
  std::string dataDir;
  std::string assetsDir;
  std::string screenshot;
  std::string inputScript;
  std::string analyticsUrl;  // base address of the analytics service, ending in "/v"

  static constexpr double DEFAULT_HEADLESS_SECONDS = 5.0;

  /// Parses argv; on a bad or unknown option returns nullopt and fills `error`.
  static std::optional<Options> Parse(const std::vector<std::string>& args, std::string& error);
  /// The usage text.
  static std::string Usage();
};
