#include "runtime/render/Renderer.h"

#include <algorithm>

#include "runtime/camera/Camera.h"
#include "runtime/core/Assets.h"
#include "runtime/core/FetchAhead.h"
#include "runtime/core/Log.h"
#include "runtime/core/Transform.h"
#include "runtime/render/SdlPainter.h"
#include "runtime/render/WorldDraw.h"
#include "runtime/render/WorldRenderer.h"

Renderer* Renderer::Add(Runtime& rt, const RendererOptions& options) {
  DisplayOptions displayOptions = options.display;
  if (displayOptions.iconPath.empty())
    displayOptions.iconPath = Assets::FileOf("Icons/starwake", ".png").string();
  std::unique_ptr<Display> display = Display::Open(displayOptions);
  if (!display) return nullptr;
  return rt.AddModule(
      std::unique_ptr<Renderer>(new Renderer(rt, std::move(display), options.drawEveryFrame)));
}

Renderer* Renderer::AddHeadless(Runtime& rt, int width, int height) {
  RendererOptions options;
  options.display.headless = true;
  options.display.width = width;
  options.display.height = height;
  return Add(rt, options);
}

Renderer::Renderer(Runtime& rt, std::unique_ptr<Display> display, bool drawEveryFrame)
    : _runtime(rt), _display(std::move(display)), _drawEveryFrame(drawEveryFrame) {
  _painter =
      std::make_unique<SdlPainter>(_display->renderer(), _display->viewWidth(),
                                   _display->viewHeight(), Assets::Root(), _display->surface());
  _runtime.SetScreenSize(_display->viewWidth(), _display->viewHeight());
  _items.reserve(1024);
  _scratch = std::make_unique<WorldScratch>();
  _scratch->points.reserve(256);
  _scratch->indices.reserve(768);
  _scratch->vertices.reserve(1024);
}

Renderer::~Renderer() {
  // Textures belong to the SDL renderer the display owns: drop them first.
  _painter.reset();
  _display.reset();
}

Painter& Renderer::painter() {
  return *_painter;
}

void Renderer::FollowViewSize() {
  const bool resized = _display->BeginFrame();
  _painter->SetOrigin(static_cast<float>(_display->drawMargin()));
  if (!resized) return;
  _painter->SetSize(_display->viewWidth(), _display->viewHeight());
  _runtime.SetScreenSize(_display->viewWidth(), _display->viewHeight());
}

void Renderer::ShowFrame() {
  _display->ShowSubmitted();
}

void Renderer::BeginFrame() {
  _display->PumpEvents();
  FollowViewSize();
}

void Renderer::Render() {
  _stale = true;
  if (_drawEveryFrame) DrawFrame();
}

void Renderer::DrawFrame() {
  // The last frame is shown before this one queues anything: SDL's present sends what is queued.
  _display->ShowSubmitted();
  FollowViewSize();
  Camera* camera = Camera::main();
  _painter->Clear(camera ? camera->backgroundColor : Color::Black());
  _worldDrawn = 0;
  if (camera) DrawWorld(*camera);
  DrawLayers();
  _painter->ClearClip();
  _painter->Flush();
  // A frame to be read back is shown at once; others are shown when the next one starts, or
  // before the program waits (ShowFrame), so the GL draws them meanwhile.
  if (_display->frameKept())
    _display->Present();
  else
    _display->Submit();
  _stale = false;
  ++_framesDrawn;
}

namespace {
// The renderers lie scattered over the heap, each behind a pose two records away (its object's
// transform, then the parent's cached world matrix): ask for each a few renderers early, so the
// walk does not wait on one miss after another. The poses are fetched nearer than FETCH_NEAR, in
// two steps, as each is found through the one before.
void FetchAhead(std::span<WorldRenderer* const> all, size_t i) {
  constexpr size_t POSE = 6, PARENT_POSE = 3;
  const size_t n = all.size();
  if (i + FETCH_FAR < n) FetchLines(all[i + FETCH_FAR], 128);
  if (i + POSE < n) FetchLines(&all[i + POSE]->transform(), sizeof(Transform));
  if (i + PARENT_POSE < n)
    if (const Transform* up = all[i + PARENT_POSE]->transform().parent())
      FetchLines(up, sizeof(Transform));
}
}  // namespace

void Renderer::DrawWorld(const Camera& camera) {
  WorldDraw draw(camera, *_painter, *_scratch);
  _items.clear();
  std::span<WorldRenderer* const> all = WorldRenderer::All();
  const size_t n = all.size();
  for (size_t i = 0; i < n; ++i) {
    FetchAhead(all, i);
    WorldRenderer* r = all[i];
    // Renderers wholly off the view are left out here, before sorting, while their pose is at
    // hand; the sequence still counts them, so the kept ones sort as before.
    const Vec3 at = r->SortPoint();
    if (!r->MayShow(draw, at)) continue;
    _items.push_back({r, r->sortingOrder, draw.Depth(at), static_cast<int>(i)});
  }
  std::sort(_items.begin(), _items.end(), [](const Item& a, const Item& b) {
    if (a.order != b.order) return a.order < b.order;
    if (a.depth != b.depth) return a.depth > b.depth;  // far first
    return a.sequence < b.sequence;
  });
  for (const Item& item : _items) {
    item.renderer->Draw(draw);
    ++_worldDrawn;
  }
}

void Renderer::DrawLayers() {
  // By index, re-reading the list: a layer may add or remove layers while it draws.
  for (size_t i = 0; i < RenderLayers::All().size(); ++i) {
    _painter->ClearClip();
    RenderLayers::All()[i]->Draw(*_painter);
  }
}

void Renderer::DrawReadableFrame() {
  // A window's frames go straight to it and cannot be read back: draw the same state once more
  // into the kept view.
  if (_framesDrawn > 0 && !(_stale && !_drawEveryFrame) && _display->frameKept()) return;
  _display->KeepNextFrame();
  DrawFrame();
}

bool Renderer::SavePNG(const std::string& path, std::string* why) {
  DrawReadableFrame();
  return _display->SavePNG(path, why);
}

Rgba8 Renderer::PixelAt(int x, int y) {
  DrawReadableFrame();
  return _display->PixelAt(x, y);
}
