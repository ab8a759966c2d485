/*
 * Keeps one choice among a group of pickers: button clicks lead to Select, which updates the
 * pickers and then tells the listeners.
 */
#include "ui/PickerLayout.h"

#include "runtime/ui/Button.h"
#include "ui/APicker.h"

REGISTER_COMPONENT(PickerLayout, 0);

void PickerLayout::Describe(Fields& f) {
  f.Required("pickers", pickers);
}

void PickerLayout::OnCreate() {
  UIElement::OnCreate();
  Ref<PickerLayout> self(this);
  for (size_t i = 0; i < pickers.size(); ++i) {
    APicker* picker = pickers[i].Get();
    if (!picker || !picker->bPick) continue;
    picker->bPick->onClick.AddListener(
        [self, i] {
          // The index is looked up at click time, so a list shortened since creation is not read
          // past its end.
          if (self && i < self->pickers.size()) self->Select(self->pickers[i].Get());
        },
        this);
  }
}

void PickerLayout::Select(APicker* chosen) {
  if (!chosen) return;
  _chosen = chosen;
  for (const Ref<APicker>& p : pickers) {
    if (!p) continue;
    if (p.Get() == chosen)
      p->Select();
    else
      p->UnSelect();
  }
  // Raised last, so listeners already see the new choice and updated pickers.
  _onPickerUpdated.Invoke(chosen);
}

void PickerLayout::Cancel() {
  _chosen.Reset();
  for (const Ref<APicker>& p : pickers)
    if (p) p->Reset();
  _onPickerUpdated.Invoke(nullptr);
}
