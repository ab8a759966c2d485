/*
 * Plays a set of bot runs as child processes of this same executable and condenses what they
 * record into a JSON report and a chart image. Control flows from Run through PlayAll, which
 * spawns and reaps the children, to ReadRun, which loads each child's record file, and then to
 * Write. The stages share a temporary work folder, and a run's index ties its seed, its file names
 * and its slot in the results together. The summary and chart steps are pure functions over the
 * loaded runs, so they depend on index order and not on which child ended first.
 */
#include "BalanceReport.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "runtime/core/Assets.h"

// Handed to posix_spawn so that the children run with this process's environment.
extern char** environ;

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
// The folder a report's runs play in: their data folders, records and logs.
fs::path MakeWorkFolder(std::string& error) {
  // mkdtemp replaces the X's in place, so the pattern has to be a writable string; afterwards it
  // holds the real path.
  std::string pattern = (fs::temp_directory_path() / "starwake-report-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    error = "cannot make a working folder in " + fs::temp_directory_path().string();
    return {};
  }
  return pattern;
}

// Returns the last `lines` lines of a file, indented, and an empty string when the file cannot be
// read.
std::string Tail(const fs::path& file, size_t lines) {
  std::ifstream in(file);
  std::vector<std::string> all;
  for (std::string line; std::getline(in, line);) all.push_back(line);
  std::string out;
  // The comparison comes before the subtraction because size_t would wrap: 30 lines with a limit
  // of 12 start at 18, while 5 lines start at 0.
  for (size_t i = all.size() > lines ? all.size() - lines : 0; i < all.size(); ++i)
    out += "  " + all[i] + "\n";
  return out;
}

// Rounds seconds to whole milliseconds but keeps the unit, so 12.34567 becomes 12.346.
double Ms(double seconds) {
  return std::round(seconds * 1000.0) / 1000.0;
}

// The common stem of a run's files. Spawn, PlayAll and ReadRun build their paths from it, so they
// must keep using the same name for the same index.
std::string Name(int index) {
  return "run-" + std::to_string(index);
}
}  // namespace

// ---- One run -----------------------------------------------------------------------------------

double ReportRun::Survival() const {
  double total = 0;
  for (const RunRecord& g : games) total += g.seconds;
  return total;
}

json ReportRun::ToJson() const {
  json j{{"seed", seed}, {"survival", Ms(Survival())}};
  // The last game alone decides: if it was still Playing, or no game was recorded, the run counts
  // as stopped by time.
  const bool lost = !games.empty() && games.back().outcome != RunRecord::Outcome::Playing;
  j["outcome"] = lost ? "lose" : "time";
  int kills = 0, level = 1, waves = 0, planets = 0;
  double dealt = 0, taken = 0;
  json hullsFlown = json::array(), bought = json::array(), maps = json::array(),
       list = json::array();
  for (const RunRecord& g : games) {
    // Kills, planets and damage add up over the games, while level and waves keep the best single
    // game.
    kills += g.kills, level = std::max(level, g.level), waves = std::max(waves, g.waves);
    planets += g.planetsUsed, dealt += g.damageDealt, taken += g.damageTaken;
    // Hulls are listed once, in the order first flown; the upgrades below keep repeats, so buying
    // one twice lists it twice.
    for (const std::string& h : g.hulls)
      if (std::find(hullsFlown.begin(), hullsFlown.end(), h) == hullsFlown.end())
        hullsFlown.push_back(h);
    for (const std::string& b : g.bought) bought.push_back(b);
    maps.push_back(g.map);
    list.push_back(g.ToJson());
  }
  j["kills"] = kills, j["level"] = level, j["waves"] = waves, j["planetsUsed"] = planets;
  j["hull"] = games.empty() ? "" : games.back().hull;
  j["hulls"] = hullsFlown, j["upgradesBought"] = bought, j["maps"] = maps;
  // Rounded only after summing, so that the games' fractions do not add up to a rounding error.
  j["damageDealt"] = std::round(dealt), j["damageTaken"] = std::round(taken);
  j["games"] = list;
  return j;
}

// ---- Playing the runs --------------------------------------------------------------------------

BalanceReport::BalanceReport(const Options& options, fs::path executable)
    : _options(options),
      _executable(std::move(executable)),
      _runs(options.runs.value_or(Options::DEFAULT_REPORT_RUNS)),
      _seed(options.seed.value_or(Options::DEFAULT_REPORT_SEED)),
      _seconds(options.seconds.value_or(Options::DEFAULT_REPORT_SECONDS)) {}

// Starts run `index` without waiting for it and returns its pid, or -1 with `error` set. The
// caller has to reap the child.
int BalanceReport::Spawn(int index, const fs::path& work, std::string& error) const {
  std::error_code ec;
  // The link names the running binary whatever the current folder or argv[0]; the path given to
  // the constructor is the fallback.
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) self = fs::absolute(_executable);
  const fs::path run = work / Name(index);
  char seconds[32];
  // 17 significant digits let the child parse back exactly the same double.
  std::snprintf(seconds, sizeof seconds, "%.17g", _seconds);
  std::vector<std::string> args{self.string(),
                                "--headless",
                                "--autoplay",
                                "--runs",
                                "1",
                                "--seed",
                                std::to_string(_seed + static_cast<uint64_t>(index)),
                                "--seconds",
                                seconds,
                                "--data-dir",
                                run.string(),
                                "--record",
                                run.string() + ".json"};
  if (!_options.assetsDir.empty()) args.insert(args.end(), {"--assets", _options.assetsDir});
  if (_options.dev) args.push_back("--dev");
  // These pointers lead into the strings of `args`, so `args` must be complete by now and must
  // outlive the posix_spawn call.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Each run's output goes to its own log, read back only when the run fails.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string log = run.string() + ".log";
  // Order matters: descriptor 1 is opened on the log first, then 2 is made a copy of it, so both
  // streams land in one file.
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself, so strerror takes that result and not errno.
  if (failed) {
    error = "cannot start " + self.string() + ": " + std::strerror(failed);
    return -1;
  }
  return pid;
}

// Keeps up to one child per core running until the runs are used up. After the first failure it
// starts no more but still waits for those under way, so none is writing to the work folder when
// Run deletes it.
bool BalanceReport::PlayAll(const fs::path& work, std::string& error) {
  // hardware_concurrency may return 0 when the count is unknown; at least one child must be
  // allowed.
  const int cores = std::max(1u, std::thread::hardware_concurrency());
  std::map<int, int> running;  // pid -> run index
  int next = 0;
  bool ok = true;
  while (next < _runs || !running.empty()) {
    while (ok && next < _runs && static_cast<int>(running.size()) < cores) {
      const int pid = Spawn(next, work, error);
      if (pid < 0) {
        ok = false;
        break;
      }
      running[pid] = next++;
    }
    // Needed after a failure: `next` may still be below `_runs`, which would keep the outer loop
    // going with nothing left to wait for.
    if (running.empty()) break;
    int status = 0;
    const pid_t pid = waitpid(-1, &status, 0);
    if (pid < 0) continue;
    auto it = running.find(pid);
    // waitpid(-1) reports whichever child ended, so a pid that is not in the table is passed over.
    if (it == running.end()) continue;
    const int index = it->second;
    running.erase(it);
    const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // Only the first failure is reported; later ones must not overwrite its message. Being killed
    // by a signal counts as failure too.
    if (!clean && ok) {
      ok = false;
      error = "run " + std::to_string(index) + " (seed " +
              std::to_string(_seed + static_cast<uint64_t>(index)) + ") failed; its log ends:\n" +
              Tail(work / (Name(index) + ".log"), 12);
    }
  }
  return ok;
}

bool BalanceReport::ReadRun(int index, const fs::path& work, ReportRun& out,
                            std::string& error) const {
  const fs::path file = work / (Name(index) + ".json");
  std::ifstream in(file);
  // With exceptions off, bad or missing JSON gives a discarded value, which is not an object and
  // so fails the next check.
  json j = json::parse(in, nullptr, false);
  if (!j.is_object() || !j.contains("runs") || !j["runs"].is_array()) {
    error = file.string() + ": not a run record";
    return false;
  }
  out.seed = j.value("seed", uint64_t{0});
  for (const json& g : j["runs"]) {
    RunRecord r;
    if (!RunRecord::FromJson(g, r)) {
      error = file.string() + ": a game that does not read as a run record";
      return false;
    }
    out.games.push_back(std::move(r));
  }
  // A record without a catalogue gives empty name lists, not an error.
  const json& catalogue = j.value("catalogue", json::object());
  out.hulls = catalogue.value("hulls", std::vector<std::string>{});
  out.upgrades = catalogue.value("upgrades", std::vector<std::string>{});
  return true;
}

int BalanceReport::Run() {
  std::string error;
  std::error_code ec;
  // The charts' fonts come from the game's assets.
  Assets::SetRoot(_options.assetsDir.empty() ? Assets::FindDefaultRoot(_executable)
                                             : fs::path(_options.assetsDir));
  fs::create_directories(_options.report, ec);
  // The folder itself is tested instead of the error code from creating it, so one that already
  // exists is accepted.
  if (!fs::is_directory(_options.report, ec)) {
    std::fprintf(stderr, "starwake: cannot make the report folder %s\n", _options.report.c_str());
    return 1;
  }
  const fs::path work = MakeWorkFolder(error);
  // Sized up front so each run is stored by its index, which keeps the report in seed order.
  std::vector<ReportRun> runs(static_cast<size_t>(_runs));
  bool ok = !work.empty() && PlayAll(work, error);
  for (int i = 0; ok && i < _runs; ++i) ok = ReadRun(i, work, runs[static_cast<size_t>(i)], error);
  ok = ok && Write(runs, error);
  // Removed on success and on failure alike. The logs go with it, which is why PlayAll copies a
  // log's end into `error` beforehand.
  if (!work.empty()) fs::remove_all(work, ec);
  if (!ok) {
    std::fprintf(stderr, "starwake: the balance report failed: %s\n", error.c_str());
    return 1;
  }
  json summary = Summarise(runs);
  std::printf("%s\n", json{{"report", _options.report}, {"summary", summary}}.dump().c_str());
  return 0;
}

// ---- Writing the report ------------------------------------------------------------------------

double BalanceReport::Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

json BalanceReport::Summarise(const std::vector<ReportRun>& runs) {
  std::vector<double> survival;
  std::map<int, std::vector<double>> perMap;
  std::map<int, int> wins;
  std::map<std::string, int> hulls, upgrades;
  for (const ReportRun& r : runs) {
    survival.push_back(r.Survival());
    // Offered names start at zero so that ones no run reached still appear. emplace leaves an
    // existing count alone, so later runs do not reset it.
    for (const std::string& h : r.hulls) hulls.emplace(h, 0);
    for (const std::string& u : r.upgrades) upgrades.emplace(u, 0);
    // Collects names per run, so a hull flown in three games of one run raises its count by one.
    std::map<std::string, bool> flown, bought;
    for (const RunRecord& g : r.games) {
      perMap[g.map].push_back(g.seconds);
      wins[g.map] += g.outcome == RunRecord::Outcome::Win;
      for (const std::string& h : g.hulls) flown[h] = true;
      for (const std::string& b : g.bought) bought[b] = true;
    }
    for (const auto& [h, _] : flown) ++hulls[h];
    for (const auto& [b, _] : bought) ++upgrades[b];
  }
  json maps = json::object();
  for (const auto& [map, seconds] : perMap)
    maps[std::to_string(map)] = {
        {"games", seconds.size()}, {"medianSurvival", Ms(Median(seconds))}, {"wins", wins[map]}};
  json missingHulls = json::array(), missingUpgrades = json::array();
  for (const auto& [h, n] : hulls)
    if (!n) missingHulls.push_back(h);
  for (const auto& [u, n] : upgrades)
    if (!n) missingUpgrades.push_back(u);
  return {{"runs", runs.size()},
          {"medianSurvival", Ms(Median(survival))},
          {"minSurvival",
           Ms(survival.empty() ? 0 : *std::min_element(survival.begin(), survival.end()))},
          {"maxSurvival",
           Ms(survival.empty() ? 0 : *std::max_element(survival.begin(), survival.end()))},
          {"maps", maps},
          {"hullsReached", hulls},
          {"upgradesBought", upgrades},
          {"hullsNeverReached", missingHulls},
          {"upgradesNeverBought", missingUpgrades}};
}

ChartData BalanceReport::Chart(const std::vector<ReportRun>& runs, double limit) {
  ChartData d;
  d.limit = limit;
  std::vector<double> kills, reached;
  for (const ReportRun& r : runs) {
    d.survival.push_back(r.Survival());
    std::vector<std::vector<std::pair<double, int>>> lines;
    // Where the current game begins on the run's time line; level times are counted from the
    // game's own start.
    double start = 0;
    for (const RunRecord& g : r.games) {
      // Each map starts again at level 1.
      std::vector<std::pair<double, int>> line{{start, 1}};
      // Entry i is the moment level i + 2 was reached. With start 100, times 30 and 50 and a
      // length of 80, the points are (100,1), (130,2), (150,3) and the closing (180,3).
      for (size_t i = 0; i < g.levelTimes.size(); ++i)
        line.emplace_back(start + g.levelTimes[i], static_cast<int>(i) + 2);
      start += g.seconds;
      line.emplace_back(start, line.back().second);
      lines.push_back(std::move(line));
    }
    d.levels.push_back(std::move(lines));
    // The wave averages use only runs whose first game was on map 1; the survival and level lines
    // above are already stored for the others.
    if (r.games.empty() || r.games.front().map != 1) continue;
    const std::vector<int>& perWave = r.games.front().killsPerWave;
    if (kills.size() < perWave.size()) kills.resize(perWave.size()), reached.resize(perWave.size());
    // Each wave is averaged over the runs that reached it: kills {5, 7} and {3} give 4 and 7,
    // reached by 2 and 1. A slot exists only once some run has filled it, so the division below
    // never meets zero.
    for (size_t w = 0; w < perWave.size(); ++w) kills[w] += perWave[w], reached[w] += 1;
  }
  d.median = Median(d.survival);
  for (size_t w = 0; w < kills.size(); ++w) {
    d.killsPerWave.push_back(kills[w] / reached[w]);
    d.wavesReached.push_back(static_cast<int>(reached[w]));
  }
  return d;
}

bool BalanceReport::Write(const std::vector<ReportRun>& runs, std::string& error) const {
  json list = json::array();
  for (const ReportRun& r : runs) list.push_back(r.ToJson());
  json report{{"command", {{"runs", _runs}, {"seed", _seed}, {"seconds", _seconds}}},
              {"summary", Summarise(runs)},
              {"runs", list}};
  const fs::path file = fs::path(_options.report) / "report.json";
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << report.dump(2) << "\n";
  // Closing flushes the buffer, so a failed last write shows in the stream state tested next.
  out.close();
  if (!out) {
    error = "cannot write " + file.string();
    return false;
  }
  ChartData chart = Chart(runs, _seconds);
  char caption[160];
  std::snprintf(caption, sizeof caption,
                "%d runs \u00b7 seeds %llu-%llu \u00b7 each until its loss or %.0f s", _runs,
                static_cast<unsigned long long>(_seed),
                static_cast<unsigned long long>(_seed + static_cast<uint64_t>(_runs) - 1),
                _seconds);
  chart.caption = caption;
  return ReportChart::Write(chart, (fs::path(_options.report) / "report.png").string(), error);
}
