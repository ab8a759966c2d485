// MenuBestRuns: the home screen's "Best runs" panel — the ten longest runs kept in the
// preferences, longest first, each with its time, level, kills, hull, map, seed and day. The
// rows are made once from a row template; opening the panel fills them anew.
#pragma once

#include <vector>

#include "game/BestRuns.h"
#include "game/UIElement.h"
#include "runtime/core/Fields.h"

class Button;
class Template;
class Text;

/// One row of the panel.
class BestRunRow : public VTBehaviour {
  COMPONENT(BestRunRow)

 public:
  Ref<Text> tRank;
  Ref<Text> tTime;
  /// "LEVEL 12 · 240 KILLS · Raider".
  Ref<Text> tDetail;
  /// "MAP 1 · SEED 42 · 2025-03-14", with "WON" or "QUIT" after the map for such runs.
  Ref<Text> tOrigin;

  /// Serialised: the texts (all required).
  void Describe(Fields& f) override;
  /// Shows run `rank` (from 1).
  void Show(int rank, const RunRecord& run);
};

class MenuBestRuns : public UIElement {
  COMPONENT(MenuBestRuns)

 public:
  Ref<Button> bClose;
  /// The row template (its root carries a BestRunRow), and where rows go.
  const Template* rowTemplate = nullptr;
  Ref<Transform> rows;
  /// Reference pixels from one row's top to the next.
  float rowSpacing = 170;
  /// Shown instead of the rows while no run is kept.
  Ref<GameObject> gEmpty;

  /// Serialised: the fields above.
  void Describe(Fields& f) override;
  /// Makes the rows and wires the close button; the panel starts hidden.
  void OnCreate() override;
  /// Fills the rows from the preferences and shows the panel.
  void Display() override;

  /// Writes `best` into the rows (rows past the kept runs hide).
  void Show(const BestRuns& best);
  /// The rows, top first.
  const std::vector<Ref<BestRunRow>>& rowList() const { return _rows; }

 private:
  void OnClose();

  std::vector<Ref<BestRunRow>> _rows;
};
