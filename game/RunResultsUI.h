// RunResultsUI: the run's results on the lose and win screens — its time, kills, level reached,
// hull, map and wave, the upgrades owned, and the best time, kills and level so far, with a
// gold mark on each value this run raised. It reads the run tracker's last filed run each time
// the screen opens.
#pragma once

#include "game/BestRuns.h"
#include "game/UIElement.h"
#include "runtime/core/Color.h"
#include "runtime/core/Fields.h"

class Text;
class GameObject;

class RunResultsUI : public UIElement {
  COMPONENT(RunResultsUI)

 public:
  Ref<Text> tTime;
  Ref<Text> tKills;
  Ref<Text> tLevel;
  /// The best values, beside each value.
  Ref<Text> tBestTime;
  Ref<Text> tBestKills;
  Ref<Text> tBestLevel;
  Ref<Text> tHull;
  /// "MAP 2 · WAVE 14".
  Ref<Text> tWhere;
  /// The upgrades owned, one a line, in two columns (the second may be empty: one column).
  Ref<Text> tUpgrades;
  Ref<Text> tUpgradesRight;
  /// Shown when the run is one of the best runs kept.
  Ref<GameObject> gNewBest;
  /// Colour of a best value this run has just set, and of one it did not reach.
  Color cRecord = Color::White();
  Color cBest = Color::White();
  /// Lines of each column at most (the rest is counted as "+ N more").
  int upgradeLines = 4;

  /// Serialised: the fields above.
  void Describe(Fields& f) override;
  /// Fills the texts from the last filed run each time the screen opens.
  void OnEnable() override;

  /// Writes `record` and `best` into the texts (`place`: its rank among the kept runs or -1).
  void Show(const RunRecord& record, const BestRuns& best, int place);
  /// "mm:ss" (or "h:mm:ss" from an hour on) of whole seconds.
  static std::string FormatTime(double seconds);

 private:
  void ShowBest(Text* text, const std::string& value, bool record) const;
  void ShowUpgrades(const RunRecord& record) const;
};
