#include "runtime/render/Renderer.h"

#include <algorithm>

#include "runtime/camera/Camera.h"
#include "runtime/core/Assets.h"
#include "runtime/core/Log.h"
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
  if (!_display->BeginFrame()) return;
  _painter->SetSize(_display->viewWidth(), _display->viewHeight());
  _runtime.SetScreenSize(_display->viewWidth(), _display->viewHeight());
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
  FollowViewSize();
  Camera* camera = Camera::main();
  _painter->Clear(camera ? camera->backgroundColor : Color::Black());
  _worldDrawn = 0;
  if (camera) DrawWorld(*camera);
  DrawLayers();
  _painter->ClearClip();
  _painter->Flush();
  _display->Present();
  _stale = false;
  ++_framesDrawn;
}

void Renderer::DrawWorld(const Camera& camera) {
  WorldDraw draw(camera, *_painter, *_scratch);
  _items.clear();
  int sequence = 0;
  for (WorldRenderer* r : WorldRenderer::All())
    _items.push_back({r, r->sortingOrder, draw.Depth(r->SortPoint()), sequence++});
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

bool Renderer::SavePNG(const std::string& path, std::string* why) {
  if (_framesDrawn == 0 || (_stale && !_drawEveryFrame)) DrawFrame();
  return _display->SavePNG(path, why);
}

Rgba8 Renderer::PixelAt(int x, int y) {
  if (_framesDrawn == 0 || (_stale && !_drawEveryFrame)) DrawFrame();
  return _display->PixelAt(x, y);
}
