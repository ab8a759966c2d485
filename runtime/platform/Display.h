// Display: where frames go. Either a resizable desktop window with an accelerated SDL renderer,
// or, headless, an SDL software surface that needs no display server at all (tests, simulation,
// screenshots). Both draw into a "view" of fixed aspect (the 1248 × 2688 portrait reference by
// default): in a window it is fitted and letterboxed, headless it is the whole surface.
//
// The display also owns the SDL event queue: PumpEvents() drains it once, keeps the window's own
// events (resize, close) for itself and hands every event to the listeners — the input layer
// translates them. SDL types are only forward-declared here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Math.h"
#include "runtime/platform/WindowPlacement.h"

union SDL_Event;
struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

/// How to open a display.
struct DisplayOptions {
  /// Software surface instead of a window; works with no display server.
  bool headless = true;
  /// Headless: surface size in pixels. Window: initial size in screen coordinates (shrunk, keeping
  /// the aspect, to fit the desktop) when no remembered placement gives one.
  int width = 624;
  int height = 1344;
  /// Window: where the player last left it (made to fit the screens there are now); without a
  /// size the window takes width × height, without a position it opens centred.
  WindowPlacement placement;
  /// Window: opens fullscreen (the view letterboxed on the whole screen).
  bool fullscreen = false;
  std::string title = "Starwake";
  /// PNG for the window icon; when empty or unreadable an icon is drawn in code.
  std::string iconPath;
  /// The view keeps this aspect and is letterboxed in the window.
  int aspectWidth = 1248;
  int aspectHeight = 2688;
  /// Window: wait for the screen's refresh when presenting.
  bool vsync = true;
};

/// One 8-bit RGBA pixel.
struct Rgba8 {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba8&) const = default;
};

class Display {
 public:
  /// Opens a window or a headless surface; null when that fails (the reason is logged). A window
  /// needs a display server: SDL's offscreen and dummy drivers count as none, unless
  /// SDL_VIDEODRIVER names them. Becomes Current().
  static std::unique_ptr<Display> Open(const DisplayOptions& options);
  /// Closes the window or frees the surface; clears Current() if it is this display.
  ~Display();
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  /// The most recently opened display still open, or null.
  static Display* Current();
  /// Whether the PNG at `path` loads as a window icon; when not, `why` says what is wrong
  /// ("cannot be opened (...)", "is not a readable PNG image (...)").
  static bool CanLoadIcon(const std::string& path, std::string* why);

  bool headless() const { return _headless; }
  /// The SDL renderer drawing into the view (runtime/render only).
  SDL_Renderer* renderer() const { return _renderer; }
  /// Headless: the surface the software renderer draws into (null for a window).
  SDL_Surface* surface() const { return _headless ? _surface : nullptr; }
  /// View size in pixels: what the painter and the camera see.
  int viewWidth() const { return _viewW; }
  int viewHeight() const { return _viewH; }

  /// Window point (mouse and touch event coordinates, screen coordinates from the window's
  /// top-left) to view pixels from the view's top-left; points in the bars fall outside
  /// [0, viewWidth) × [0, viewHeight). Headless: unchanged.
  Vec2 WindowToView(Vec2 windowPoint) const;

  /// Starts a frame: re-fits the view after a resize and directs drawing into it. Returns true
  /// when the view size changed since the last frame.
  bool BeginFrame();
  /// Shows the frame drawn since BeginFrame (window) or keeps it in the surface (headless).
  void Present() {
    Submit();
    ShowSubmitted();
  }
  /// Ends the frame drawn since BeginFrame: headless, it is finished in the surface; in a window
  /// it is handed to the GL, which draws it while the caller goes on, until ShowSubmitted().
  void Submit();
  /// Window: shows the frame submitted last, if it is not shown yet, waiting for the GL to finish
  /// it. Call it before the next frame draws anything.
  void ShowSubmitted();
  /// Window: the next frame is drawn into the kept view texture, so it can be read back after
  /// it is shown. Other frames go straight to the window. No effect headless.
  void KeepNextFrame() { _keepNext = true; }
  /// True when the last frame shown can be read back (headless, or drawn into the view texture).
  bool frameKept() const { return _headless || !_direct; }
  /// Pixels between the drawing origin and the view's top-left this frame: drawing in view
  /// pixels is offset by it (0 headless).
  int drawMargin() const { return _margin; }

  /// Window: switches between fullscreen (the desktop's resolution, the view letterboxed) and the
  /// window as it was; logged. No effect headless.
  void SetFullscreen(bool on);
  /// Whether the window is fullscreen now.
  bool fullscreen() const { return _fullscreen; }
  /// Window: waits for the screen's refresh when presenting, or not. False when the renderer
  /// cannot change it.
  bool SetVsync(bool on);
  bool vsync() const { return _vsync; }
  /// Where the window last sat, and its size, while it was neither fullscreen, maximised nor
  /// minimised: what the next launch should open at. Unknown headless.
  const WindowPlacement& windowedPlacement() const { return _placement; }

  /// Writes the last presented frame as a PNG; false when it cannot, with the reason in `why`
  /// (logged instead when `why` is null).
  bool SavePNG(const std::string& path, std::string* why = nullptr) const;
  /// One pixel of the last presented frame, view coordinates; zero outside the view.
  Rgba8 PixelAt(int x, int y) const;

  /// Receives every SDL event drained by PumpEvents, in arrival order. Returns an id (0 for an
  /// empty function). A listener added while events are being delivered gets the next ones.
  using EventListener = std::function<void(const SDL_Event&)>;
  int AddEventListener(EventListener listener);
  /// Stops delivery to a listener; safe from inside a listener.
  void RemoveEventListener(int id);
  /// Drains the SDL event queue: window events update the display, then every event goes to
  /// the listeners. Call at the start of a frame; calling again in the same frame is harmless.
  void PumpEvents();
  /// Waits up to `timeoutMs` milliseconds for an event, then drains the queue as PumpEvents does
  /// (a backgrounded game waits here instead of running frames).
  void WaitEvents(int timeoutMs);
  /// True once the user asked to close the window (or an SDL_QUIT event arrived).
  bool quitRequested() const { return _quitRequested; }

 private:
  Display() = default;
  bool OpenHeadless(const DisplayOptions& options);
  bool OpenWindow(const DisplayOptions& options);
  void SetIcon(const std::string& path);
  /// The initial size and position of the window on the screens there are.
  WindowPlacement PlaceWindow(const DisplayOptions& options) const;
  /// Notes the window's place and size when it is plainly windowed.
  void RememberPlacement();
  void OnWindowEvent(const SDL_Event& e);
  void FitView();
  bool EnsureTarget();
  void BlackenBars();
  SDL_Surface* ReadFrame() const;

  struct Listener {
    int id;
    EventListener fn;
    bool removed = false;  // a listener may remove itself while it runs
  };

  bool _headless = true;
  uint32_t _initFlags = 0;
  SDL_Window* _window = nullptr;
  SDL_Renderer* _renderer = nullptr;
  SDL_Surface* _surface = nullptr;  // headless frame
  SDL_Texture* _target = nullptr;   // window: the view, kept for frames to be read back
  bool _direct = false;             // window: this frame goes straight to the window
  bool _keepNext = false;           // window: the next frame is to be read back
  bool _submitted = false;          // window: a frame is handed to the GL and not shown yet
  void (*_glFlush)() = nullptr;     // starts the GL on what it was given (null: no GL)
  static constexpr int DRAW_MARGIN = 1024;
  int _margin = 0;           // see drawMargin()
  bool _glViewport = false;  // the renderer's viewport may reach past its target (GL)
  int _aspectW = 1248, _aspectH = 2688;
  int _viewW = 0, _viewH = 0;
  int _outputW = 0, _outputH = 0;  // window drawable size in pixels
  int _viewX = 0, _viewY = 0;      // view's top-left in the drawable
  bool _quitRequested = false;
  bool _fullscreen = false;
  bool _vsync = false;
  WindowPlacement _placement;
  std::vector<Listener> _listeners;
  std::vector<Listener> _addedWhileDispatching;  // joined after the current dispatch
  int _nextListenerId = 1;
  int _dispatching = 0;
};
