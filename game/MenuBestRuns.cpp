/*
 * Fills a fixed set of rows with the stored best runs. OnCreate makes the rows from the template,
 * hidden, and Show later writes texts into them and switches them on or off, so opening the panel
 * creates no objects. Display reads the stored runs each time, so a run added since the last
 * opening appears.
 */
#include "game/MenuBestRuns.h"

#include "game/DataManager.h"
#include "game/RunResultsUI.h"
#include "runtime/core/Template.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"

REGISTER_COMPONENT(BestRunRow, 0);
REGISTER_COMPONENT(MenuBestRuns, 0);

void BestRunRow::Describe(Fields& f) {
  f.Required("tRank", tRank);
  f.Required("tTime", tTime);
  f.Required("tDetail", tDetail);
  f.Required("tOrigin", tOrigin);
}

void BestRunRow::Show(int rank, const RunRecord& run) {
  if (Text* t = tRank.Get()) t->text = std::to_string(rank);
  if (Text* t = tTime.Get()) t->text = RunResultsUI::FormatTime(run.seconds);
  if (Text* t = tDetail.Get())
    t->text = "LEVEL " + std::to_string(run.level) + " \u00b7 " + std::to_string(run.kills) +
              " KILLS \u00b7 " + run.hull;
  // A loss adds no word, as it is the usual end. A won run on map 1 reads "MAP 1 · WON · SEED 42",
  // and an empty date takes its separator with it.
  const char* end = run.outcome == RunRecord::Outcome::Win    ? " \u00b7 WON"
                    : run.outcome == RunRecord::Outcome::Quit ? " \u00b7 QUIT"
                                                              : "";
  if (Text* t = tOrigin.Get())
    t->text = "MAP " + std::to_string(run.map) + end + " \u00b7 SEED " + std::to_string(run.seed) +
              (run.date.empty() ? "" : " \u00b7 " + run.date);
}

void MenuBestRuns::Describe(Fields& f) {
  f.Required("bClose", bClose);
  f.Required("rowTemplate", rowTemplate);
  f.Required("rows", rows);
  f.Range("rowSpacing", rowSpacing, 0, 2688);
  f("gEmpty", gEmpty);
}

void MenuBestRuns::OnCreate() {
  UIElement::OnCreate();
  if (bClose) bClose->onClick.AddListener(this, &MenuBestRuns::OnClose);
  // A missing template or parent makes no rows at all.
  for (size_t i = 0; i < BestRuns::KEPT && rowTemplate && rows; ++i) {
    GameObject* go = Instantiate(*rowTemplate, rows.Get());
    BestRunRow* row = go ? go->GetComponent<BestRunRow>() : nullptr;
    // Stops at the first copy without a BestRunRow, since further copies of the same template
    // would lack it too. Show goes by the rows that were made, not by KEPT.
    if (!row) break;
    // Rows go downwards, which is negative y: with a spacing of 170 the third row (i = 2) sits at
    // -340.
    if (auto* rt = go->GetComponent<RectTransform>())
      rt->anchoredPosition = {0, -rowSpacing * static_cast<float>(i)};
    go->SetActive(false);
    _rows.emplace_back(row);
  }
  gameObject().SetActive(false);
}

void MenuBestRuns::OnClose() {
  Hide();
}

void MenuBestRuns::Display() {
  // Filled before the panel is shown, so old rows are never seen; without a DataManager the list
  // is empty and gEmpty shows.
  Show(dataManager() ? dataManager()->GetBestRuns() : BestRuns());
  UIElement::Display();
  if (EventSystem* events = EventSystem::current()) events->SetFocusedButton(bClose.Get());
}

void MenuBestRuns::Show(const BestRuns& best) {
  for (size_t i = 0; i < _rows.size(); ++i) {
    BestRunRow* row = _rows[i].Get();
    if (!row) continue;
    // With 3 runs kept, rows 0 to 2 show ranks 1 to 3 and the others hide, keeping their old texts
    // unseen.
    const bool shown = i < best.runs.size();
    if (shown) row->Show(static_cast<int>(i) + 1, best.runs[i]);
    row->gameObject().SetActive(shown);
  }
  if (GameObject* g = gEmpty.Get()) g->SetActive(best.runs.empty());
}
