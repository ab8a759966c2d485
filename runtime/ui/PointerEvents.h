// Pointer notifications as UI components receive them. A component implements the interfaces
// it wants; the EventSystem finds it by walking up from the topmost raycast target under the
// pointer. Drag and up go to the components found when the pointer went down, even once the
// pointer has left them; a click needs the down and the up over the same click handler.
#pragma once

#include "runtime/core/Math.h"

/// One pointer notification. Positions are screen pixels, origin bottom-left, y up.
struct PointerEventData {
  int pointerId = 0;
  Vec2 position{0, 0};
  /// Movement since this pointer's previous notification.
  Vec2 delta{0, 0};
  /// Where this pointer went down.
  Vec2 pressPosition{0, 0};
};

class IPointerDownHandler {
 public:
  virtual void OnPointerDown(PointerEventData& data) = 0;

 protected:
  ~IPointerDownHandler() = default;
};

class IDragHandler {
 public:
  /// Every move of a pointer that went down on this handler.
  virtual void OnDrag(PointerEventData& data) = 0;

 protected:
  ~IDragHandler() = default;
};

class IPointerUpHandler {
 public:
  /// The pointer that went down on this handler was lifted, wherever it is now.
  virtual void OnPointerUp(PointerEventData& data) = 0;

 protected:
  ~IPointerUpHandler() = default;
};

class IPointerClickHandler {
 public:
  /// Down and up both over this handler.
  virtual void OnPointerClick(PointerEventData& data) = 0;

 protected:
  ~IPointerClickHandler() = default;
};
