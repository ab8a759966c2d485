// RectTransform: where a UI element sits in its parent's rect, in the 1248 × 2688 portrait
// reference units (origin bottom-left, y up), laid out from anchors like common UI systems.
//
// The element's rect: anchorMin/anchorMax pick two points of the parent rect (0..1 of its size);
// the rect spans them plus sizeDelta, and its pivot sits at the pivot-weighted point between the
// anchors plus anchoredPosition. The object's Transform adds on top: its local position (x, y)
// shifts the element in parent units, and its local scale scales it and its children about the
// pivot, so position shakes and scale tweens work on UI objects. Transform rotation is not used.
//
// UiMapping and UiFrame are the resolved form: an element's rect in its own units and the map
// from those units to screen pixels (origin bottom-left).
#pragma once

#include <type_traits>

#include "runtime/core/Component.h"
#include "runtime/core/Fields.h"
#include "runtime/core/Math.h"
#include "runtime/render/Painter.h"

/// Size of the portrait reference every screen-space layout is authored in, in pixels.
constexpr float UI_REFERENCE_WIDTH = 1248;
constexpr float UI_REFERENCE_HEIGHT = 2688;

/// Axis-aligned map from UI units to screen pixels: p ↦ offset + scale · p.
struct UiMapping {
  Vec2 scale{1, 1};
  Vec2 offset{0, 0};

  /// The screen point of UI point `p`.
  Vec2 Apply(Vec2 p) const { return offset + scale * p; }
  /// The UI point that maps to screen point `s` (a zero scale axis maps to 0).
  Vec2 Inverse(Vec2 s) const {
    return {scale.x != 0 ? (s.x - offset.x) / scale.x : 0,
            scale.y != 0 ? (s.y - offset.y) / scale.y : 0};
  }
  /// `r` mapped to the screen, with a non-negative size even under negative scales.
  Rect ApplyRect(const Rect& r) const;
};

/// The first component of exactly class T on `go`, or nullptr. T is final, so comparing type
/// records finds what a dynamic cast would, without searching the class graph for every
/// component of every node a frame walk passes.
template <class T>
T* FinalComponent(const GameObject& go) {
  static_assert(std::is_final_v<T>, "a subclass would report its own type record");
  const ComponentType& type = T::StaticType();
  for (Component* c : go.components())
    if (&c->GetType() == &type) return static_cast<T*>(c);
  return nullptr;
}

/// One element resolved: its rect in its own units and the map from them to screen pixels.
struct UiFrame {
  Rect rect;
  UiMapping toScreen;

  /// The rect in screen pixels (origin bottom-left).
  Rect ScreenRect() const { return toScreen.ApplyRect(rect); }
};

class RectTransform final : public Component {
  COMPONENT(RectTransform)

 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  /// Pivot offset from the anchor reference point, in parent units.
  Vec2 anchoredPosition{0, 0};
  /// Size minus the span of the anchors, in parent units.
  Vec2 sizeDelta{100, 100};

  void Describe(Fields& f) override;

  /// The rect laid out against `parent` (both in parent units), before the Transform offset.
  Rect LayoutIn(const Rect& parent) const;
  /// Anchors to the parent's corners with no margin: the element fills its parent.
  void Stretch();

  /// Rect on the screen in pixels (origin bottom-left), through the canvas above it; an empty
  /// rect when the element has no canvas.
  Rect ScreenRect() const;
  /// Centre of ScreenRect().
  Vec2 ScreenCenter() const;
  /// Moves the element (through anchoredPosition) so its pivot lands on screen pixel `p`.
  void SetScreenPosition(Vec2 p);

  /// Resolves `child` (with or without a RectTransform; without one it fills its parent)
  /// against the already resolved frame of its parent.
  static UiFrame ResolveChild(const Transform& child, const UiFrame& parent);
};
