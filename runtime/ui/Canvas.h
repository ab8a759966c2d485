// Canvas: the root of a UI hierarchy and the render layer that draws it.
//
// A screen-space overlay canvas lays its children out in the 1248 × 2688 reference rect, scaled
// to the screen keeping the aspect (letterboxed: centred, bars left empty). A world-space canvas
// sits at its Transform in the world: its RectTransform's sizeDelta and pivot give its rect in
// canvas units, one unit being one world unit times the Transform's world scale; it is drawn
// facing the screen (a billboard) at the point Camera::main() projects it to, sized by depth.
//
// Canvases draw after the world in ascending sortingOrder (equal orders: the one enabled first
// draws first); inside a canvas, objects draw in hierarchy order, parents before children, so
// later siblings cover earlier ones. A canvas below another canvas is drawn as its own root.
#pragma once

#include <vector>

#include "runtime/core/Component.h"
#include "runtime/core/Fields.h"
#include "runtime/render/Painter.h"
#include "runtime/ui/RectTransform.h"

enum class CanvasRenderMode { ScreenSpaceOverlay, WorldSpace };
ENUM_NAMES(CanvasRenderMode, {"ScreenSpaceOverlay", 0}, {"WorldSpace", 1});

class Canvas final : public Component, public RenderLayer {
  COMPONENT(Canvas)

 public:
  CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;

  ~Canvas() override;
  void Describe(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;

  /// Drawing order among canvases; higher is on top.
  int sortingOrder() const { return _sortingOrder; }
  /// Changes the drawing (and pointer routing) order among canvases; higher is on top.
  void SetSortingOrder(int order);

  // RenderLayer.
  /// The sorting order, for the layer list.
  int order() const override { return _sortingOrder; }
  /// Draws every active graphic of the hierarchy through `painter`.
  void Draw(Painter& painter) override;

  /// The root's frame: the canvas rect in canvas units and its map to screen pixels. False when
  /// the canvas cannot be seen (a world-space canvas with no camera or behind it).
  bool RootFrame(UiFrame& out) const;
  /// Calls `visit(gameObject, frame)` for every active object of the canvas in drawing order;
  /// children are skipped when it returns false. Stops at nested canvases.
  template <class Visit>
  void VisitHierarchy(Visit&& visit) const;

  /// Map from the reference rect to a `width` × `height` screen, letterboxed.
  static UiMapping ReferenceToScreen(int width, int height);
  /// ReferenceToScreen of the current screen applied to a reference point.
  static Vec2 ReferencePointToScreen(Vec2 reference);
  /// Resolves any object under a canvas (the nearest canvas above it, or itself); false when
  /// it has none or the canvas cannot be seen.
  static bool ResolveFrame(const Transform& t, UiFrame& out);
  /// ResolveFrame for an object whose canvas must be active and enabled too: the canvas, or
  /// nullptr when it has none, the canvas is off or cannot be seen.
  static const Canvas* ResolveEnabledFrame(const Transform& t, UiFrame& out);
  /// Enabled canvases in drawing order (topmost last).
  static void ListCanvases(std::vector<Canvas*>& out);

 private:
  static const Canvas* Resolve(const Transform& t, UiFrame& out, bool enabledOnly);
  template <class Visit>
  static bool VisitNode(const Transform& t, const UiFrame& frame, Visit& visit, bool root);

  int _sortingOrder = 0;
  bool _registered = false;
};

template <class Visit>
void Canvas::VisitHierarchy(Visit&& visit) const {
  UiFrame root;
  if (!RootFrame(root)) return;
  VisitNode(transform(), root, visit, true);
}

template <class Visit>
bool Canvas::VisitNode(const Transform& t, const UiFrame& frame, Visit& visit, bool root) {
  GameObject& go = t.gameObject();
  if (!go.activeInHierarchy()) return true;
  if (!root) {
    const Canvas* nested = FinalComponent<Canvas>(go);
    if (nested && nested->enabled()) return true;
  }
  if (!visit(go, frame)) return true;
  for (const Transform* child : t.children())
    VisitNode(*child, RectTransform::ResolveChild(*child, frame), visit, false);
  return true;
}
