// EventSystem: routes pointer notifications to UI components, and keeps the keyboard focus.
//
// Positions are screen pixels of the game's screen, origin bottom-left, y up. A pointer going
// down hits the topmost raycast target under it — the canvas highest in sorting order first,
// then within it the graphic drawn last — and each interface (down, drag, up, click) goes to
// the first component implementing it on that object or above it. Inactive objects, disabled
// components and non-interactable selectables are passed by. Drags and the up go to the
// handlers the down found; a click needs the up over the same click handler as the down.
// A raycast target without any handler still takes the pointer: what is under it gets nothing.
//
// One per runtime; find it with EventSystem::current(). Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/Math.h"
#include "runtime/core/Object.h"
#include "runtime/core/Runtime.h"
#include "runtime/ui/PointerEvents.h"
#include "runtime/ui/UIEvent.h"

class Button;
class Canvas;
class FocusGroup;
class Component;
class GameObject;
class Graphic;

/// Where a keyboard move takes the focus: along the hierarchy (Tab, Shift+Tab) or on the screen.
enum class NavigateDirection { Next, Previous, Up, Down, Left, Right };

class EventSystem : public RuntimeModule {
 public:
  /// Starts with room for several pointers down at once, so the first tap takes no heap.
  EventSystem();

  /// The current runtime's event system, or nullptr.
  static EventSystem* current();

  /// Pointer `id` touches the screen at `position` (pixels, bottom-left origin). A pointer that
  /// is already down is lifted first.
  void PointerDown(int id, Vec2 position);
  /// Pointer `id` moved; drags reach the handler its down found. Ignored while it is up.
  void PointerMove(int id, Vec2 position);
  /// Pointer `id` is lifted at `position`: the up, then the click if it is over the same
  /// click handler as the down. Ignored while it is up.
  void PointerUp(int id, Vec2 position);
  /// Whether pointer `id` is down.
  bool IsPointerDown(int id) const;
  /// The object whose component received pointer `id`'s down (valid during this frame), or null.
  GameObject* PressedObject(int id) const;

  /// The topmost raycast target under `position`, or null.
  Graphic* Raycast(Vec2 position) const;

  /// The visible button whose object name, or the text of a Text on it or below it (tags
  /// removed, surrounding spaces ignored), is `nameOrLabel`; topmost canvas first, then in
  /// hierarchy order. Null when none is visible.
  Button* FindButton(std::string_view nameOrLabel) const;
  /// Active, enabled, on an enabled canvas, and with a rect of some area on the screen.
  static bool IsVisible(const Button& button);
  /// Visible, and what a pointer at its centre would hit is the button itself, not a panel or
  /// another widget drawn over it.
  bool IsReachable(const Button& button) const;
  /// Clicks `button` at the centre of its screen rect with pointer `pointerId` (down then up),
  /// as a finger would: whatever is on top there gets the click. Returns whether the button was
  /// the object that took the pointer.
  bool ClickAt(const Button& button, int pointerId);

  /// The button Enter presses: the last one clicked while it stays reachable and interactable,
  /// else the first reachable interactable button (topmost canvas first), so a button hidden
  /// under an open panel is never pressed. Null when none.
  Button* focusedButton() const;
  /// Makes `button` the focused one (buttons do it when clicked).
  void SetFocusedButton(Button* button);
  /// Raised by every button press, before the button's own onClick: the one place interface
  /// feedback (the click sound) hangs on.
  UIEvent<Button&> onButtonClick;

  /// Presses the focused button (the keyboard is then in use: see focusVisible); false when
  /// there is none.
  bool SubmitFocused();
  /// Moves the focus as a key would. Next and Previous step through the reachable buttons in
  /// hierarchy order (wrapping), inside the leading FocusGroup when there is one; the screen
  /// directions pick the nearest reachable button that way, and only inside a FocusGroup (out of
  /// one the arrows steer). Returns whether the focus moved.
  bool Navigate(NavigateDirection direction);
  /// True while the keyboard drives the focus: from a Navigate or SubmitFocused to the next
  /// pointer press. Focus rings show only then.
  bool focusVisible() const { return _focusVisible; }

 private:
  struct Pointer {
    int id = 0;
    Vec2 position{0, 0};
    Vec2 pressPosition{0, 0};
    Ref<Component> down, drag, up, click;
    Ref<GameObject> pressed;
  };
  Pointer* Find(int id);
  const Pointer* Find(int id) const;
  PointerEventData MakeData(const Pointer& p, Vec2 position) const;
  template <class Handler>
  static Component* FindHandler(GameObject* start);

  /// The reachable, interactable buttons on the screen (inside `group` when given), topmost
  /// canvas first, then in hierarchy order, into `_candidates`.
  void ListReachable(const FocusGroup* group) const;
  Button* Nearest(const Button& from, NavigateDirection direction) const;

  std::vector<Pointer> _pointers;  // the ones down
  Ref<Button> _focused;
  bool _focusVisible = false;
  mutable std::vector<Canvas*> _canvases;    // scratch
  mutable std::string _labelScratch;         // scratch of FindButton's label reads
  mutable std::vector<Button*> _candidates;  // scratch of focusedButton
};
