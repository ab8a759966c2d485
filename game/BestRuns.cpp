/*
 * Keeps the longest runs in order and turns them to and from JSON text. Add relies on the list
 * being sorted longest first, so FromText sorts what it read before handing it over. The best
 * values live apart from the list and only grow, so a run too short to be kept can still raise the
 * best kills or level.
 */
#include "game/BestRuns.h"

#include <algorithm>
#include <cmath>

using nlohmann::json;

int BestRuns::Add(const RunRecord& run) {
  bestSeconds = std::max(bestSeconds, run.seconds);
  bestKills = std::max(bestKills, run.kills);
  bestLevel = std::max(bestLevel, run.level);
  // After every run at least as long: an older run keeps its place on a tie.
  auto at = std::find_if(runs.begin(), runs.end(),
                         [&](const RunRecord& r) { return r.seconds < run.seconds; });
  // Taken before the insert, which invalidates `at`. With kept times 90, 60, 60, 30, a new run of
  // 60 stops at the 30 and gets place 3.
  const auto place = static_cast<size_t>(at - runs.begin());
  // With ten runs kept and none shorter, `at` is the end and the place is 10: not kept, though the
  // best values above have already counted the run.
  if (place >= KEPT) return -1;
  runs.insert(at, run);
  if (runs.size() > KEPT) runs.resize(KEPT);
  return static_cast<int>(place);
}

std::string BestRuns::ToText() const {
  json list = json::array();
  for (const RunRecord& r : runs) list.push_back(r.ToBestJson());
  // Rounded to thousandths to keep the text short: 12.34567 is written as 12.346.
  json best{{"seconds", std::round(bestSeconds * 1000.0) / 1000.0},
            {"kills", bestKills},
            {"level", bestLevel}};
  return json{{"runs", list}, {"best", best}}.dump();
}

namespace {
// Raises `out` to the stored value and never lowers it; a missing key or a value that is not a
// number leaves it alone.
template <class T>
void ReadBest(const json& best, const char* key, T& out) {
  if (best.contains(key) && best[key].is_number()) out = std::max(out, best[key].get<T>());
}
}  // namespace

BestRuns BestRuns::FromText(const std::string& text, std::string* warning) {
  BestRuns b;
  if (text.empty()) return b;
  // With exceptions off, malformed text gives a discarded value, which is no object, so it takes
  // the same way out as valid JSON of the wrong kind.
  json j = json::parse(text, nullptr, false);
  if (!j.is_object()) {
    if (warning) *warning = "the best runs are not readable; starting a new list";
    return b;
  }
  int dropped = 0;
  if (j.contains("runs") && j["runs"].is_array()) {
    for (const json& entry : j["runs"]) {
      RunRecord r;
      if (RunRecord::FromJson(entry, r) && b.runs.size() < KEPT)
        b.runs.push_back(std::move(r));
      else
        ++dropped;
    }
  }
  // Stable, so equal times keep their stored order, older first, as Add left them.
  std::stable_sort(b.runs.begin(), b.runs.end(),
                   [](const RunRecord& x, const RunRecord& y) { return x.seconds > y.seconds; });
  // The best values never fall below what the kept runs show.
  for (const RunRecord& r : b.runs) {
    b.bestSeconds = std::max(b.bestSeconds, r.seconds);
    b.bestKills = std::max(b.bestKills, r.kills);
    b.bestLevel = std::max(b.bestLevel, r.level);
  }
  if (j.contains("best") && j["best"].is_object()) {
    const json& best = j["best"];
    ReadBest(best, "seconds", b.bestSeconds);
    ReadBest(best, "kills", b.bestKills);
    ReadBest(best, "level", b.bestLevel);
  }
  if (dropped && warning) *warning = std::to_string(dropped) + " best runs were not readable";
  return b;
}
