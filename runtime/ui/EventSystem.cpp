/*
 * Remembers, for each pointer that goes down, which components receive its later notifications,
 * and works out which button the keyboard acts on. A press raycasts, looks for handlers from the
 * hit object upwards and stores them in `_pointers`; moves and the lift read that record, and the
 * lift raycasts again to decide the click. Focus queries collect buttons from the canvases, then
 * test them with the same raycast. `_canvases`, `_candidates` and `_labelScratch` are shared
 * scratch, so a loop over one of them must not call a method that refills it.
 */
#include "runtime/ui/EventSystem.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "runtime/core/GameObject.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/FocusGroup.h"
#include "runtime/ui/Graphic.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"

namespace {

std::unique_ptr<RuntimeModule> MakeEventSystem(Runtime&) {
  return std::make_unique<EventSystem>();
}

// Characters of label text the search's buffer holds from the start.
constexpr size_t LABEL_ROOM = 256;
// Fingers on a screen at once, beyond which the pointer list grows.
constexpr size_t POINTER_ROOM = 10;

// For "  OK\n", b is 2 and e is 3, which gives the two characters "OK"; text of blanks alone gives
// an empty view. The result points into the argument's storage and must not outlive it.
std::string_view Trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// `scratch` holds each text read, so a search by label (the bot's taps, every frame) reuses it.
bool HasLabel(const GameObject& go, std::string_view label, std::string& scratch) {
  if (const Text* t = go.GetComponent<Text>(); t && t->isActiveAndEnabled()) {
    t->PlainTextInto(scratch);
    if (Trim(scratch) == label) return true;
  }
  // Each level of the recursion overwrites `scratch`, which works because the level above has
  // finished its own comparison by then.
  for (const Transform* child : go.transform().children())
    if (child->gameObject().activeInHierarchy() && HasLabel(child->gameObject(), label, scratch))
      return true;
  return false;
}

// Partly visible is enough, but touching an edge is not: x = -50 with w = 50 ends at 0 and counts
// as off the screen.
bool OnScreen(const Rect& r) {
  return r.w > 0 && r.h > 0 && r.x < Screen::width() && r.y < Screen::height() && r.x + r.w > 0 &&
         r.y + r.h > 0;
}

}  // namespace

EventSystem::EventSystem() {
  _pointers.reserve(POINTER_ROOM);
}

// Before the input module (order 60), which feeds it during its frame start.
REGISTER_RUNTIME_MODULE(EventSystem, 40, MakeEventSystem);

EventSystem* EventSystem::current() {
  Runtime* rt = Runtime::Current();
  return rt ? rt->Get<EventSystem>() : nullptr;
}

// Returns the component rather than the interface so that it can be kept in a Ref. Callers cast it
// back to the same Handler without a null check, which holds because only components that pass
// that cast are returned. A null `start` gives null.
template <class Handler>
Component* EventSystem::FindHandler(GameObject* start) {
  for (Transform* t = start ? &start->transform() : nullptr; t; t = t->parent()) {
    for (Component* c : t->gameObject().components()) {
      if (!dynamic_cast<Handler*>(c) || !c->isActiveAndEnabled()) continue;
      if (auto* s = dynamic_cast<Selectable*>(c); s && !s->interactable()) continue;
      return c;
    }
  }
  return nullptr;
}

// The result points into `_pointers`, so adding or erasing a pointer can invalidate it; copy what
// is needed before calling a handler.
EventSystem::Pointer* EventSystem::Find(int id) {
  for (Pointer& p : _pointers)
    if (p.id == id) return &p;
  return nullptr;
}

const EventSystem::Pointer* EventSystem::Find(int id) const {
  return const_cast<EventSystem*>(this)->Find(id);
}

// Must run before the new position is stored, as the delta is taken from the old one: from (10,
// 10) to (13, 8) it is (3, -2). On a press both are equal and the delta is zero.
PointerEventData EventSystem::MakeData(const Pointer& p, Vec2 position) const {
  PointerEventData d;
  d.pointerId = p.id;
  d.position = position;
  d.delta = position - p.position;
  d.pressPosition = p.pressPosition;
  return d;
}

Graphic* EventSystem::Raycast(Vec2 position) const {
  Canvas::ListCanvases(_canvases);
  // Walked backwards so that the topmost canvas is asked first; the first canvas with a hit ends
  // the search.
  for (auto it = _canvases.rbegin(); it != _canvases.rend(); ++it) {
    Graphic* hit = nullptr;
    // Later in drawing order is on top, so the last hit wins.
    (*it)->VisitHierarchy([&](GameObject& go, const UiFrame& frame) {
      for (Component* c : go.components()) {
        auto* g = dynamic_cast<Graphic*>(c);
        if (g && g->raycastTarget && g->isActiveAndEnabled() && g->HitTest(position, frame))
          hit = g;
      }
      return true;
    });
    if (hit) return hit;
  }
  return nullptr;
}

void EventSystem::PointerDown(int id, Vec2 position) {
  // Lifting first keeps one entry per id and lets the earlier press get its up, and perhaps its
  // click.
  if (Find(id)) PointerUp(id, position);
  _focusVisible = false;  // a pointer user needs no focus ring
  Graphic* hit = Raycast(position);
  GameObject* target = hit ? &hit->gameObject() : nullptr;
  Pointer p;
  p.id = id;
  p.position = position;
  p.pressPosition = position;
  // Each interface is looked up separately from the same target, so a press may go to a child
  // while the drag goes to an ancestor. With no target all four stay null, yet the pointer is
  // still recorded as down.
  p.down = FindHandler<IPointerDownHandler>(target);
  p.drag = FindHandler<IDragHandler>(target);
  p.up = FindHandler<IPointerUpHandler>(target);
  p.click = FindHandler<IPointerClickHandler>(target);
  // The pressed object comes from the down handler, else the click handler, else the drag handler;
  // an up handler alone does not set it.
  if (Component* first = p.down ? p.down.Get() : (p.click ? p.click.Get() : p.drag.Get()))
    p.pressed = &first->gameObject();
  // Recorded before the handler runs, so that the handler already sees this pointer as down. The
  // code below uses the local `p`, since the handler may change the list.
  _pointers.push_back(p);
  PointerEventData data = MakeData(p, position);
  if (Component* c = p.down.Get(); c && c->isActiveAndEnabled())
    dynamic_cast<IPointerDownHandler*>(c)->OnPointerDown(data);
}

void EventSystem::PointerMove(int id, Vec2 position) {
  Pointer* p = Find(id);
  if (!p) return;
  PointerEventData data = MakeData(*p, position);
  p->position = position;
  Ref<Component> drag = p->drag;  // the handler may lift or re-press this pointer
  if (Component* c = drag.Get(); c && c->isActiveAndEnabled())
    dynamic_cast<IDragHandler*>(c)->OnDrag(data);
}

void EventSystem::PointerUp(int id, Vec2 position) {
  Pointer* found = Find(id);
  if (!found) return;
  // Copied and erased before any handler runs: the erase would leave `found` dangling, and a
  // handler may press the same id again without clashing with the old entry.
  Pointer p = *found;
  _pointers.erase(_pointers.begin() + (found - _pointers.data()));
  PointerEventData data = MakeData(p, position);
  if (Component* c = p.up.Get(); c && c->isActiveAndEnabled())
    dynamic_cast<IPointerUpHandler*>(c)->OnPointerUp(data);
  Component* click = p.click.Get();
  if (!click) return;
  Graphic* hit = Raycast(position);
  // The search runs again after the up handler, so a click target that became disabled or
  // non-interactable since the press is no longer found and gets no click.
  if (FindHandler<IPointerClickHandler>(hit ? &hit->gameObject() : nullptr) == click)
    dynamic_cast<IPointerClickHandler*>(click)->OnPointerClick(data);
}

bool EventSystem::IsPointerDown(int id) const {
  return Find(id) != nullptr;
}

GameObject* EventSystem::PressedObject(int id) const {
  const Pointer* p = Find(id);
  return p ? p->pressed.Get() : nullptr;
}

bool EventSystem::IsVisible(const Button& button) {
  if (!button.isActiveAndEnabled()) return false;
  // The walk up to the canvas finds the canvas too: one walk, not two.
  UiFrame frame;
  return Canvas::ResolveEnabledFrame(button.transform(), frame) && OnScreen(frame.ScreenRect());
}

Button* EventSystem::FindButton(std::string_view nameOrLabel) const {
  std::string_view wanted = Trim(nameOrLabel);
  Button* found = nullptr;
  // Room for a long label from the first search on, so later ones never grow it.
  if (_labelScratch.capacity() < LABEL_ROOM) _labelScratch.reserve(LABEL_ROOM);
  Canvas::ListCanvases(_canvases);
  for (auto it = _canvases.rbegin(); it != _canvases.rend() && !found; ++it) {
    (*it)->VisitHierarchy([&](GameObject& go, const UiFrame& frame) {
      // Keeps the first match even if the walk still visits other objects after a false return.
      if (found) return false;
      Button* b = go.GetComponent<Button>();
      if (b && b->isActiveAndEnabled() && OnScreen(frame.ScreenRect()) &&
          (go.name == wanted || HasLabel(go, wanted, _labelScratch)))
        found = b;
      return !found;
    });
  }
  return found;
}

bool EventSystem::ClickAt(const Button& button, int pointerId) {
  UiFrame frame;
  if (!Canvas::ResolveFrame(button.transform(), frame)) return false;
  Rect r = frame.ScreenRect();
  Vec2 centre{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
  PointerDown(pointerId, centre);
  // Has to be read between the down and the up, because the up erases the pointer's record.
  bool reached = PressedObject(pointerId) == &button.gameObject();
  PointerUp(pointerId, centre);
  return reached;
}

// Raycasts without pressing anything, so no handler is called. The raycast refills `_canvases`, so
// this must not be called from a loop over that list.
bool EventSystem::IsReachable(const Button& button) const {
  UiFrame frame;
  if (!IsVisible(button) || !Canvas::ResolveFrame(button.transform(), frame)) return false;
  Rect r = frame.ScreenRect();
  Graphic* hit = Raycast({r.x + r.w * 0.5f, r.y + r.h * 0.5f});
  return hit && FindHandler<IPointerClickHandler>(&hit->gameObject()) == &button;
}

Button* EventSystem::focusedButton() const {
  // The remembered button is tested again on each call. When it fails, a substitute is returned
  // but not stored, so the remembered one takes over again once it is reachable.
  if (Button* b = _focused.Get(); b && b->IsInteractable() && IsReachable(*b)) return b;
  // Candidates in order first: the reachability test walks the canvases itself.
  _candidates.clear();
  Canvas::ListCanvases(_canvases);
  for (auto it = _canvases.rbegin(); it != _canvases.rend(); ++it) {
    (*it)->VisitHierarchy([&](GameObject& go, const UiFrame& frame) {
      Button* b = go.GetComponent<Button>();
      if (b && b->IsInteractable() && OnScreen(frame.ScreenRect())) _candidates.push_back(b);
      return true;
    });
  }
  for (Button* b : _candidates)
    if (IsReachable(*b)) return b;
  return nullptr;
}

void EventSystem::SetFocusedButton(Button* button) {
  _focused = button;
}

bool EventSystem::SubmitFocused() {
  Button* b = focusedButton();
  if (!b) return false;
  // Set before the press, so whatever the press triggers already sees the keyboard in use.
  _focusVisible = true;
  return b->Press();
}

void EventSystem::ListReachable(const FocusGroup* group) const {
  _candidates.clear();
  Canvas::ListCanvases(_canvases);
  for (auto it = _canvases.rbegin(); it != _canvases.rend(); ++it) {
    (*it)->VisitHierarchy([&](GameObject& go, const UiFrame& frame) {
      Button* b = go.GetComponent<Button>();
      if (b && b->IsInteractable() && OnScreen(frame.ScreenRect()) && (!group || group->Holds(*b)))
        _candidates.push_back(b);
      return true;
    });
  }
  // Done after the canvas loop because the reachability test refills `_canvases`.
  std::erase_if(_candidates, [this](Button* b) { return !IsReachable(*b); });
}

Button* EventSystem::Nearest(const Button& from, NavigateDirection direction) const {
  Vec2 axis{0, 0};
  switch (direction) {
    case NavigateDirection::Up:
      axis = {0, 1};
      break;
    case NavigateDirection::Down:
      axis = {0, -1};
      break;
    case NavigateDirection::Left:
      axis = {-1, 0};
      break;
    // Stands for Right: Navigate handles Next and Previous itself and does not pass them here.
    default:
      axis = {1, 0};
      break;
  }
  const Vec2 c = from.GetComponent<RectTransform>()
                     ? from.GetComponent<RectTransform>()->ScreenCenter()
                     : Vec2{0, 0};
  Button* best = nullptr;
  float bestScore = 0;
  for (Button* b : _candidates) {
    if (b == &from) continue;
    auto* rt = b->GetComponent<RectTransform>();
    if (!rt) continue;
    const Vec2 d = rt->ScreenCenter() - c;
    const float along = glm::dot(d, axis);
    // Requires more than one pixel of progress along the axis, so buttons level with this one are
    // not candidates.
    if (along <= 1) continue;  // not that way
    // Straight ahead beats the same distance off to the side.
    const float score = along + 2 * std::fabs(d.x * axis.y - d.y * axis.x);
    if (!best || score < bestScore) {
      best = b;
      bestScore = score;
    }
  }
  return best;
}

bool EventSystem::Navigate(NavigateDirection direction) {
  const FocusGroup* group = FocusGroup::Leading();
  const bool along =
      direction == NavigateDirection::Next || direction == NavigateDirection::Previous;
  // Without a group the arrows leave both the focus and its visibility untouched.
  if (!along && !group) return false;
  Button* current = focusedButton();  // before the list: it uses the same scratch
  ListReachable(group);
  if (_candidates.empty()) return false;
  // A null `current` is never in the list, so it takes the first branch below, and the dereference
  // in the last branch is sound.
  auto at = std::find(_candidates.begin(), _candidates.end(), current);
  Button* next = nullptr;
  if (at == _candidates.end()) {
    // Focus outside the group (or none): start from its first button, or its last going back.
    next = direction == NavigateDirection::Previous ? _candidates.back() : _candidates.front();
  } else if (along) {
    // Previous adds n - 1 instead of subtracting 1, so the index never goes negative: with n = 4,
    // index 0 goes to 3, and Next takes 3 back to 0.
    const auto n = static_cast<std::ptrdiff_t>(_candidates.size());
    const std::ptrdiff_t i = at - _candidates.begin();
    next = _candidates[static_cast<size_t>(
        (i + (direction == NavigateDirection::Next ? 1 : n - 1)) % n)];
  } else {
    next = Nearest(*current, direction);
  }
  // Set even when no button lies that way, so an arrow key can reveal the current focus without
  // moving it.
  _focusVisible = true;
  if (!next) return false;
  _focused = next;
  return true;
}
