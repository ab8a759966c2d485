// Renderer: the frame loop's drawing module. Each frame it clears the view to the main camera's
// background, draws the world's renderers through Camera::main() (sorting order, then far to
// near), draws every RenderLayer on top (the UI canvases), and presents. It owns the Display and
// the Painter.
//
// The program adds it (window or headless); it is not made for every Runtime, so tests without
// a renderer never open a window. Tests that look at pixels add a headless one:
//
//   Runtime rt;
//   Renderer* r = Renderer::AddHeadless(rt, 624, 1344);
//   rt.Tick(1.0 / 60);
//   Rgba8 centre = r->PixelAt(312, 672);
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Runtime.h"
#include "runtime/platform/Display.h"
#include "runtime/render/Painter.h"

class SdlPainter;
class WorldRenderer;
struct WorldScratch;
class Camera;

/// How to make the renderer.
struct RendererOptions {
  DisplayOptions display;
  /// Draw and present every frame. Off, frames are drawn only when a screenshot or a pixel is
  /// asked for, which keeps long headless runs fast.
  bool drawEveryFrame = true;
};

class Renderer : public RuntimeModule {
 public:
  /// Default headless view: half the 1248 × 2688 reference, same aspect.
  static constexpr int HEADLESS_WIDTH = 624;
  static constexpr int HEADLESS_HEIGHT = 1344;

  /// Opens the display and adds the renderer to `rt`; sets the runtime's screen size to the
  /// view. The window icon defaults to assets/Icons/starwake.png. Null when the display cannot
  /// open (logged).
  static Renderer* Add(Runtime& rt, const RendererOptions& options = {});
  /// A headless renderer of `width` × `height` pixels; works with no display server.
  static Renderer* AddHeadless(Runtime& rt, int width = HEADLESS_WIDTH,
                               int height = HEADLESS_HEIGHT);
  ~Renderer() override;

  Display& display() { return *_display; }
  /// The painter layers draw with; valid for the renderer's life.
  Painter& painter();

  /// Pumps window and input events, and follows a resized window.
  void BeginFrame() override;
  /// Draws and presents the frame (unless drawing every frame is off).
  void Render() override;

  /// Draws the current state into the view and presents it, whatever drawEveryFrame says. In a
  /// window the frame is handed to the GL and shown when the next frame starts or ShowFrame()
  /// is called, so the GL draws it while the game goes on.
  void DrawFrame();
  /// Shows the last frame drawn if it is not shown yet (waiting for the GL to finish it): call
  /// it before the program idles, so a frame is not held back through the wait.
  void ShowFrame();
  /// Writes the last presented frame as a PNG (drawn first if frames are being skipped); false
  /// when it cannot, with the reason in `why` (logged instead when `why` is null).
  bool SavePNG(const std::string& path, std::string* why = nullptr);
  /// A pixel of the last presented frame (drawn first if frames are being skipped).
  Rgba8 PixelAt(int x, int y);

  void SetDrawEveryFrame(bool on) { _drawEveryFrame = on; }
  bool drawEveryFrame() const { return _drawEveryFrame; }
  /// Frames drawn so far.
  uint64_t framesDrawn() const { return _framesDrawn; }
  /// World renderers drawn in the last frame.
  int worldRenderersDrawn() const { return _worldDrawn; }

 private:
  struct Item {
    WorldRenderer* renderer;
    int order;
    float depth;
    int sequence;
  };

  Renderer(Runtime& rt, std::unique_ptr<Display> display, bool drawEveryFrame);
  void FollowViewSize();
  void DrawWorld(const Camera& camera);
  void DrawLayers();
  /// Draws the frame again when the one shown cannot be read back (or is stale or missing).
  void DrawReadableFrame();

  Runtime& _runtime;
  std::unique_ptr<Display> _display;
  std::unique_ptr<SdlPainter> _painter;
  std::vector<Item> _items;
  std::unique_ptr<WorldScratch> _scratch;
  bool _drawEveryFrame;
  bool _stale = true;  // the view does not show the current state
  uint64_t _framesDrawn = 0;
  int _worldDrawn = 0;
};
