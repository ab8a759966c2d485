// ReportChart: the balance report's picture, drawn by the game's own renderer on its software
// surface and saved as PNG — three charts with labelled axes: how long the runs survived
// (a histogram in minutes, the median marked), the level of each run over its time, and the
// kills made in each wave of the first map (the mean over the runs that reached it).
#pragma once

#include <string>
#include <vector>

/// What the charts show, worked out from the runs.
struct ChartData {
  /// Seconds each run survived.
  std::vector<double> survival;
  double median = 0;
  /// Per run, one level line per map it played: (seconds, level) corners, from the map's
  /// start at level 1 to its end.
  std::vector<std::vector<std::vector<std::pair<double, int>>>> levels;
  /// Mean kills in waves 1, 2, ... of the first map, and how many runs reached each wave.
  std::vector<double> killsPerWave;
  std::vector<int> wavesReached;
  /// The title's second line ("20 runs · seeds 1-20 · up to 900 s each").
  std::string caption;
  /// Game seconds the runs were allowed.
  double limit = 900;
};

class ReportChart {
 public:
  /// Size of the picture, pixels.
  static constexpr int WIDTH = 1200;
  static constexpr int HEIGHT = 1900;

  /// Draws `data` and writes it to `png`; false with `error` set when it cannot.
  static bool Write(const ChartData& data, const std::string& png, std::string& error);
};
