/*
 * Fills the results texts from the run tracker's latest filed run whenever the panel is enabled.
 * OnEnable gathers the run, the best values and the run's place, and passes them to Show. Show
 * writes the plain values itself and leaves the best marks to ShowBest and the upgrade columns to
 * ShowUpgrades. Optional texts that are not set are skipped.
 */
#include "game/RunResultsUI.h"

#include <cmath>
#include <cstdio>

#include "game/DataManager.h"
#include "game/RunTracker.h"
#include "runtime/ui/Text.h"

REGISTER_COMPONENT(RunResultsUI, 0);

void RunResultsUI::Describe(Fields& f) {
  f.Required("tTime", tTime);
  f.Required("tKills", tKills);
  f.Required("tLevel", tLevel);
  f("tBestTime", tBestTime);
  f("tBestKills", tBestKills);
  f("tBestLevel", tBestLevel);
  f("tHull", tHull);
  f("tWhere", tWhere);
  f("tUpgrades", tUpgrades);
  f("tUpgradesRight", tUpgradesRight);
  f("gNewBest", gNewBest);
  f("cRecord", cRecord);
  f("cBest", cBest);
  // The minimum of 1 matters to ShowUpgrades, where `room - 1` is unsigned and would wrap at 0.
  f.Range("upgradeLines", upgradeLines, 1, 20);
}

void RunResultsUI::OnEnable() {
  UIElement::OnEnable();
  RunTracker* tracker = RunTracker::Instance();
  DataManager* data = dataManager();
  // With no run filed yet, the texts keep what they held.
  if (!tracker || tracker->finished().empty()) return;
  Show(tracker->finished().back(), data ? data->GetBestRuns() : BestRuns(), tracker->lastPlace());
}

std::string RunResultsUI::FormatTime(double seconds) {
  // Rounds down, so 59.9 seconds reads 00:59 and not 01:00; a negative time reads 00:00.
  const long total = std::lround(std::floor(std::max(0.0, seconds)));
  char text[32];
  // 125 seconds gives 02:05, and 3725 gives 1:02:05.
  if (total >= 3600)
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
  else
    std::snprintf(text, sizeof text, "%02ld:%02ld", total / 60, total % 60);
  return text;
}

void RunResultsUI::Show(const RunRecord& r, const BestRuns& best, int place) {
  if (Text* t = tTime.Get()) t->text = FormatTime(r.seconds);
  if (Text* t = tKills.Get()) t->text = std::to_string(r.kills);
  if (Text* t = tLevel.Get()) t->text = std::to_string(r.level);
  // A value equal to the best was set by this run when nothing before it reached it.
  ShowBest(tBestTime.Get(), FormatTime(best.bestSeconds), r.seconds >= best.bestSeconds);
  // A run without kills earns no mark, even while the best is still 0. The level below is guarded
  // likewise, since a run starts at level 1.
  ShowBest(tBestKills.Get(), std::to_string(best.bestKills),
           r.kills > 0 && r.kills >= best.bestKills);
  ShowBest(tBestLevel.Get(), std::to_string(best.bestLevel),
           r.level > 1 && r.level >= best.bestLevel);
  if (Text* t = tHull.Get()) t->text = r.hull;
  if (Text* t = tWhere.Get())
    t->text = "MAP " + std::to_string(r.map) + " \u00b7 WAVE " + std::to_string(r.waves);
  ShowUpgrades(r);
  // Set both ways, so a mark left from an earlier run is hidden again.
  if (GameObject* g = gNewBest.Get()) g->SetActive(place >= 0);
}

void RunResultsUI::ShowBest(Text* text, const std::string& value, bool record) const {
  if (!text) return;
  text->text = record ? "NEW BEST" : "BEST " + value;
  text->color = record ? cRecord : cBest;
}

void RunResultsUI::ShowUpgrades(const RunRecord& r) const {
  Text* left = tUpgrades.Get();
  Text* right = tUpgradesRight.Get();
  if (!left) return;
  const size_t columns = right ? 2 : 1;
  const size_t room = columns * static_cast<size_t>(upgradeLines);
  // The last place counts the rest when they do not all fit.
  const size_t shown = r.upgrades.size() <= room ? r.upgrades.size() : room - 1;
  std::string text[2];
  // The pass at i == shown writes the count of the rest; `i < room` ends the loop first when the
  // list fills the room exactly.
  for (size_t i = 0; i <= shown && i < room; ++i) {
    // Deals entries across the columns in turn: 0 left, 1 right, 2 left. With one column they all
    // go to the left text.
    std::string& column = text[i % columns];
    if (i == shown) {
      if (shown < r.upgrades.size())
        column += (column.empty() ? "" : "\n") + std::string("+ ") +
                  std::to_string(r.upgrades.size() - shown) + " more";
      break;
    }
    // The tier in gold, as the shop's stars.
    column += (column.empty() ? "" : "\n") + r.upgrades[i].name + "  <color=#FFD23A>\u2605" +
              std::to_string(r.upgrades[i].tier) + "</color>";
  }
  left->text = r.upgrades.empty() ? "No upgrades" : text[0];
  // Written even when empty, which clears lines from an earlier run.
  if (right) right->text = text[1];
}
