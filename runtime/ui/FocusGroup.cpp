/*
 * Keeps a list of the enabled groups, from which the leading one is chosen, and lays each group's
 * ring round the focused button. Enabling stamps a group with a rising number and disabling
 * removes it; each late update asks the EventSystem for the focus and shows or hides the ring.
 */
#include "runtime/ui/FocusGroup.h"

#include <algorithm>

#include "runtime/core/GameObject.h"
#include "runtime/core/Runtime.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/RectTransform.h"

REGISTER_COMPONENT(FocusGroup, 0);

namespace {
std::vector<Ref<FocusGroup>>& Groups() {
  static std::vector<Ref<FocusGroup>> groups;
  return groups;
}
uint64_t& Counter() {
  static uint64_t counter = 0;
  return counter;
}
// Both are reset together, so numbering restarts only when no stamped group is left in the list.
void ResetGroups() {
  Groups().clear();
  Counter() = 0;
}
}  // namespace
REGISTER_RESET_HOOK(FocusGroup, ResetGroups);

void FocusGroup::Describe(Fields& f) {
  f("ring", ring);
  f.Range("padding", padding, 0, 400);
}

// A group enabled again gets a new, higher number and so leads again.
void FocusGroup::OnEnable() {
  _order = ++Counter();
  Groups().push_back(Ref<FocusGroup>(this));
  ShowRing(false);
}

void FocusGroup::OnDisable() {
  // Also drops entries whose group no longer exists.
  std::erase_if(Groups(), [this](const Ref<FocusGroup>& g) { return !g || g.Get() == this; });
  ShowRing(false);
}

FocusGroup* FocusGroup::Leading() {
  FocusGroup* best = nullptr;
  for (const Ref<FocusGroup>& ref : Groups()) {
    FocusGroup* g = ref.Get();
    if (g && g->isActiveAndEnabled() && (!best || g->_order > best->_order)) best = g;
  }
  return best;
}

bool FocusGroup::Holds(const Button& button) const {
  for (const Transform* t = &button.transform(); t; t = t->parent())
    if (t == &transform()) return true;
  return false;
}

void FocusGroup::ShowRing(bool show) {
  if (RectTransform* r = ring.Get(); r && r->gameObject().activeSelf() != show)
    r->gameObject().SetActive(show);
}

void FocusGroup::OnLateUpdate() {
  EventSystem* events = EventSystem::current();
  RectTransform* r = ring.Get();
  Button* focused = events && events->focusVisible() ? events->focusedButton() : nullptr;
  UiFrame button, parent;
  // The order matters: the null tests come before the dereferences, and the zero-scale test
  // protects the division below.
  if (!r || !focused || !Holds(*focused) || !Canvas::ResolveFrame(focused->transform(), button) ||
      !r->transform().parent() || !Canvas::ResolveFrame(*r->transform().parent(), parent) ||
      parent.toScreen.scale.x == 0 || parent.toScreen.scale.y == 0) {
    ShowRing(false);
    return;
  }
  // The button's screen rect, in the ring's parent units, widened by the padding.
  const Rect screen = button.ScreenRect();
  const Vec2 scale = glm::abs(parent.toScreen.scale);
  // With both anchors at one point, sizeDelta is the ring's whole size. A 200 by 80 button at
  // scale 2 with padding 14 gives 128 by 68.
  r->anchorMin = r->anchorMax = r->pivot = {0.5f, 0.5f};
  r->sizeDelta = Vec2{screen.w, screen.h} / scale + Vec2(2 * padding);
  ShowRing(true);
  // Comes after the anchors and pivot are set, since the placement is computed from them.
  r->SetScreenPosition({screen.x + screen.w * 0.5f, screen.y + screen.h * 0.5f});
}
