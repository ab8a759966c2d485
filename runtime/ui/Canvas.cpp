#include "runtime/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "runtime/camera/Camera.h"
#include "runtime/core/Runtime.h"
#include "runtime/ui/Graphic.h"

REGISTER_COMPONENT(Canvas, 0);

Canvas::~Canvas() {
  // Teardown without OnDisable (a non-live scene) must not leave a dangling layer.
  if (_registered) RenderLayers::Remove(this);
}

void Canvas::Describe(Fields& f) {
  f("renderMode", renderMode);
  f("sortingOrder", _sortingOrder);
}

void Canvas::OnEnable() {
  RenderLayers::Add(this);
  _registered = true;
}

void Canvas::OnDisable() {
  RenderLayers::Remove(this);
  _registered = false;
}

void Canvas::SetSortingOrder(int order) {
  if (order == _sortingOrder) return;
  _sortingOrder = order;
  // The layer list is sorted on insertion; re-insert to take the new place.
  if (_registered) {
    RenderLayers::Remove(this);
    RenderLayers::Add(this);
  }
}

UiMapping Canvas::ReferenceToScreen(int width, int height) {
  float s = std::min(width / UI_REFERENCE_WIDTH, height / UI_REFERENCE_HEIGHT);
  UiMapping m;
  m.scale = {s, s};
  m.offset = {(width - UI_REFERENCE_WIDTH * s) * 0.5f, (height - UI_REFERENCE_HEIGHT * s) * 0.5f};
  return m;
}

Vec2 Canvas::ReferencePointToScreen(Vec2 reference) {
  return ReferenceToScreen(Screen::width(), Screen::height()).Apply(reference);
}

bool Canvas::RootFrame(UiFrame& out) const {
  if (renderMode == CanvasRenderMode::ScreenSpaceOverlay) {
    out.rect = {0, 0, UI_REFERENCE_WIDTH, UI_REFERENCE_HEIGHT};
    out.toScreen = ReferenceToScreen(Screen::width(), Screen::height());
    return true;
  }
  const Camera* cam = Camera::main();
  if (!cam) return false;
  Vec3 p = cam->WorldToScreenPoint(transform().position());
  if (p.z <= cam->nearClipPlane) return false;
  // Pixels covered by one world unit at that depth.
  float ppu = Screen::height() / (2 * p.z * std::tan(cam->fieldOfView * mathf::DEG2RAD * 0.5f));
  const RectTransform* rt = FinalComponent<RectTransform>(gameObject());
  Vec2 size = rt ? rt->sizeDelta : Vec2{100, 100};
  Vec2 pivot = rt ? rt->pivot : Vec2{0.5f, 0.5f};
  Vec3 s = transform().lossyScale();
  out.rect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  out.toScreen.scale = Vec2{s.x, s.y} * ppu;
  out.toScreen.offset = {p.x, p.y};
  return true;
}

bool Canvas::ResolveFrame(const Transform& t, UiFrame& out) {
  return Resolve(t, out, false) != nullptr;
}

const Canvas* Canvas::ResolveEnabledFrame(const Transform& t, UiFrame& out) {
  return Resolve(t, out, true);
}

const Canvas* Canvas::Resolve(const Transform& t, UiFrame& out, bool enabledOnly) {
  // Walk up to the nearest canvas, remembering the way back down.
  const Transform* chain[64];
  int depth = 0;
  const Transform* node = &t;
  const Canvas* canvas = nullptr;
  while (node && !(canvas = FinalComponent<Canvas>(node->gameObject()))) {
    if (depth == 64) return nullptr;
    chain[depth++] = node;
    node = node->parent();
  }
  if (!canvas || (enabledOnly && !canvas->isActiveAndEnabled())) return nullptr;
  if (!canvas->RootFrame(out)) return nullptr;
  while (depth > 0) out = RectTransform::ResolveChild(*chain[--depth], out);
  return canvas;
}

void Canvas::ListCanvases(std::vector<Canvas*>& out) {
  out.clear();
  for (RenderLayer* layer : RenderLayers::All())
    if (auto* c = dynamic_cast<Canvas*>(layer)) out.push_back(c);
}

namespace {
// A world-space canvas wholly off the view is not walked: its rect on screen, grown by its own
// size on every side for parts that stick out of it (a bar's frame, a long label), misses the
// screen. Health bars and floating numbers come by the thousand, most of them off screen.
bool NearView(const UiFrame& root) {
  Vec2 a = root.toScreen.Apply({root.rect.x, root.rect.y});
  Vec2 b = root.toScreen.Apply({root.rect.x + root.rect.w, root.rect.y + root.rect.h});
  Vec2 lo = glm::min(a, b), hi = glm::max(a, b);
  Vec2 grow = hi - lo;
  return hi.x + grow.x >= 0 && hi.y + grow.y >= 0 &&
         lo.x - grow.x <= static_cast<float>(Screen::width()) &&
         lo.y - grow.y <= static_cast<float>(Screen::height());
}
}  // namespace

void Canvas::Draw(Painter& painter) {
  if (!isActiveAndEnabled()) return;
  UiFrame root;
  if (!RootFrame(root)) return;
  if (renderMode == CanvasRenderMode::WorldSpace && !NearView(root)) return;
  UiDrawContext ctx(painter);
  auto draw = [&ctx](GameObject& go, const UiFrame& frame) {
    for (Component* c : go.components()) {
      auto* g = dynamic_cast<Graphic*>(c);
      if (g && g->isActiveAndEnabled()) g->Draw(ctx, frame);
    }
    return true;
  };
  VisitNode(transform(), root, draw, true);
}
