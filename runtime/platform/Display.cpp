#include "runtime/platform/Display.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "runtime/core/Log.h"
#include "runtime/platform/Images.h"
#include "runtime/platform/QuietStderr.h"

namespace {

Display* g_current = nullptr;

std::string SdlError() {
  const char* e = SDL_GetError();
  return e && *e ? e : "unknown SDL error";
}

bool IsInvisibleDriver(const char* driver) {
  return SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0;
}

// Largest w × h of aspect aw:ah inside maxW × maxH.
void FitAspect(int maxW, int maxH, int aw, int ah, int& w, int& h) {
  if (static_cast<int64_t>(maxW) * ah <= static_cast<int64_t>(maxH) * aw) {
    w = maxW;
    h = static_cast<int>(static_cast<int64_t>(maxW) * ah / aw);
  } else {
    h = maxH;
    w = static_cast<int>(static_cast<int64_t>(maxH) * aw / ah);
  }
  w = std::max(w, 1);
  h = std::max(h, 1);
}

}  // namespace

std::unique_ptr<Display> Display::Open(const DisplayOptions& options) {
  std::unique_ptr<Display> d(new Display());
  d->_aspectW = std::max(options.aspectWidth, 1);
  d->_aspectH = std::max(options.aspectHeight, 1);
  bool ok = options.headless ? d->OpenHeadless(options) : d->OpenWindow(options);
  if (!ok) return nullptr;
  g_current = d.get();
  return d;
}

Display::~Display() {
  if (_target) SDL_DestroyTexture(_target);
  if (_renderer) SDL_DestroyRenderer(_renderer);
  if (_surface) SDL_FreeSurface(_surface);
  if (_window) SDL_DestroyWindow(_window);
  if (_initFlags) SDL_QuitSubSystem(_initFlags);
  if (g_current == this) g_current = nullptr;
}

Display* Display::Current() {
  return g_current;
}

bool Display::CanLoadIcon(const std::string& path, std::string* why) {
  SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
  if (!file) {
    *why = "cannot be opened (" + SdlError() + ")";
    return false;
  }
  SDL_Surface* icon = IMG_LoadPNG_RW(file);
  SDL_RWclose(file);
  if (!icon) {
    *why = "is not a readable PNG image (" + SdlError() + ")";
    return false;
  }
  SDL_FreeSurface(icon);
  return true;
}

bool Display::OpenHeadless(const DisplayOptions& options) {
  _headless = true;
  // Events only: the queue works (input tests push events) without any video driver.
  if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
    Log::Error("display: SDL events would not start: " + SdlError());
    return false;
  }
  _initFlags = SDL_INIT_EVENTS;
  int w = std::max(options.width, 1), h = std::max(options.height, 1);
  _surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!_surface) {
    Log::Error("display: no " + std::to_string(w) + "x" + std::to_string(h) +
               " headless surface: " + SdlError());
    return false;
  }
  _renderer = SDL_CreateSoftwareRenderer(_surface);
  if (!_renderer) {
    Log::Error("display: no software renderer: " + SdlError());
    return false;
  }
  _viewW = _outputW = w;
  _viewH = _outputH = h;
  Log::Info("display: headless " + std::to_string(w) + "x" + std::to_string(h));
  return true;
}

bool Display::OpenWindow(const DisplayOptions& options) {
  _headless = false;
  // Keep the desktop compositor running while the game's window is up.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  int rc = 0;
  {
    // The display libraries print their own lines while probing for a server.
    QuietStderr quiet;
    rc = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
  if (rc != 0) {
    Log::Error("display: no video (is there a display server?): " + SdlError());
    return false;
  }
  _initFlags = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
  // Without a display server SDL falls back to drivers that draw nowhere; a window nobody can
  // see is no window (unless SDL_VIDEODRIVER asked for one of them by name).
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (driver && IsInvisibleDriver(driver) && !(asked && SDL_strcasecmp(asked, driver) == 0)) {
    return false;
  }

  const WindowPlacement place = PlaceWindow(options);
  const int w = place.width, h = place.height;
  const int x = place.hasPosition ? place.x : static_cast<int>(SDL_WINDOWPOS_CENTERED);
  const int y = place.hasPosition ? place.y : static_cast<int>(SDL_WINDOWPOS_CENTERED);
  _window = SDL_CreateWindow(options.title.c_str(), x, y, w, h,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!_window) {
    Log::Error("display: the window would not open: " + SdlError());
    return false;
  }
  RememberPlacement();
  SetIcon(options.iconPath);

  Uint32 flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
  if (options.vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
  _renderer = SDL_CreateRenderer(_window, -1, flags);
  if (!_renderer) {
    Log::Warning("display: no accelerated renderer (" + SdlError() + "), drawing in software");
    _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!_renderer) {
    Log::Error("display: no renderer for the window: " + SdlError());
    return false;
  }
  _vsync = options.vsync;
  SDL_RendererInfo info;
  SDL_GetRendererInfo(_renderer, &info);
  if (SDL_GL_GetCurrentContext())
    _glFlush = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFlush"));
  // SDL's software renderer does not cut a viewport reaching past its surface.
  _glViewport = (info.flags & SDL_RENDERER_ACCELERATED) != 0;
  FitView();
  EnsureTarget();
  Log::Info(std::string("display: window ") + std::to_string(w) + "x" + std::to_string(h) + " at " +
            std::to_string(_placement.x) + "," + std::to_string(_placement.y) + ", view " +
            std::to_string(_viewW) + "x" + std::to_string(_viewH) + " on " + info.name);
  if (options.fullscreen) SetFullscreen(true);
  return true;
}

WindowPlacement Display::PlaceWindow(const DisplayOptions& options) const {
  std::vector<ScreenRect> screens;
  for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0)
      screens.push_back({r.x, r.y, r.w, r.h});
  }
  WindowPlacement place = options.placement.FitTo(screens);
  if (place.hasSize()) return place;
  // A phone-tall window does not fit every desktop: shrink it, keeping its shape.
  int w = std::max(options.width, 1), h = std::max(options.height, 1);
  if (!screens.empty()) {
    int maxW = screens.front().w * 9 / 10, maxH = screens.front().h * 9 / 10;
    if (w > maxW || h > maxH) FitAspect(std::min(w, maxW), std::min(h, maxH), w, h, w, h);
  }
  place.width = w;
  place.height = h;
  place.hasPosition = false;
  return place;
}

void Display::RememberPlacement() {
  if (!_window) return;
  const Uint32 flags = SDL_GetWindowFlags(_window);
  if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) return;
  WindowPlacement p;
  SDL_GetWindowPosition(_window, &p.x, &p.y);
  SDL_GetWindowSize(_window, &p.width, &p.height);
  p.hasPosition = true;
  _placement = p;
}

void Display::SetFullscreen(bool on) {
  if (!_window || on == _fullscreen) return;
  if (on) RememberPlacement();
  if (SDL_SetWindowFullscreen(_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::Warning(std::string("display: could not go ") + (on ? "fullscreen" : "back to a window") +
                 ": " + SdlError());
    return;
  }
  _fullscreen = on;
  if (!on && _placement.hasSize()) {
    // Back at the size and place it had, whatever the desktop made of it meanwhile.
    SDL_SetWindowSize(_window, _placement.width, _placement.height);
    SDL_SetWindowPosition(_window, _placement.x, _placement.y);
  }
  int w = 0, h = 0;
  SDL_GetWindowSize(_window, &w, &h);
  Log::Info(std::string("display: ") + (on ? "fullscreen " : "windowed ") + std::to_string(w) +
            "x" + std::to_string(h));
}

bool Display::SetVsync(bool on) {
  if (_headless || !_renderer || on == _vsync) return on == _vsync;
  if (SDL_RenderSetVSync(_renderer, on ? 1 : 0) != 0) return false;
  _vsync = on;
  return true;
}

void Display::OnWindowEvent(const SDL_Event& e) {
  if (!_window || e.window.windowID != SDL_GetWindowID(_window)) return;
  switch (e.window.event) {
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED:
      if (!_fullscreen) RememberPlacement();
      break;
    default:
      break;
  }
}

void Display::SetIcon(const std::string& path) {
  SDL_Surface* icon = path.empty() ? nullptr : IMG_Load(path.c_str());
  if (!path.empty() && !icon) Log::Info("display: no icon at " + path + ", drawing one");
  if (!icon) icon = images::MakeIcon(64);
  if (!icon) return;
  SDL_SetWindowIcon(_window, icon);
  SDL_FreeSurface(icon);
}

void Display::FitView() {
  if (_headless) return;
  int ow = 0, oh = 0;
  if (SDL_GetRendererOutputSize(_renderer, &ow, &oh) != 0 || ow <= 0 || oh <= 0) return;
  _outputW = ow;
  _outputH = oh;
  FitAspect(ow, oh, _aspectW, _aspectH, _viewW, _viewH);
  _viewX = (ow - _viewW) / 2;
  _viewY = (oh - _viewH) / 2;
}

bool Display::EnsureTarget() {
  if (_headless) return false;
  int tw = 0, th = 0;
  if (_target && SDL_QueryTexture(_target, nullptr, nullptr, &tw, &th) == 0 && tw == _viewW &&
      th == _viewH)
    return true;
  if (_target) SDL_DestroyTexture(_target);
  _target = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, _viewW,
                              _viewH);
  if (!_target) {
    static bool warned = false;
    if (!warned) Log::Warning("display: no view texture (" + SdlError() + "), drawing directly");
    warned = true;
  }
  return _target != nullptr;
}

Vec2 Display::WindowToView(Vec2 p) const {
  if (_headless || !_window) return p;
  int ww = 0, wh = 0;
  SDL_GetWindowSize(_window, &ww, &wh);
  float sx = ww > 0 ? static_cast<float>(_outputW) / static_cast<float>(ww) : 1.0f;
  float sy = wh > 0 ? static_cast<float>(_outputH) / static_cast<float>(wh) : 1.0f;
  return {p.x * sx - static_cast<float>(_viewX), p.y * sy - static_cast<float>(_viewY)};
}

bool Display::BeginFrame() {
  int oldW = _viewW, oldH = _viewH;
  if (!_headless) {
    FitView();
    // Frames go straight to the window: drawing into the view texture costs a copy of every
    // pixel at each present, which a software GL feels. Frames to be read back still go through
    // the texture (a window's shown frame cannot be read back).
    _direct = !_keepNext;
    // The GL viewport reaches a margin past the view on every side: a software GL sends each
    // run of triangles with a corner outside its viewport down its slow clipping path (a tenth
    // of the game thread in a busy frame), while past the target's edge its rasteriser drops
    // pixels anyway. Bars the margin spills into are blackened at the present.
    _margin = _glViewport ? DRAW_MARGIN : 0;
    SDL_Rect view{_viewX - _margin, _viewY - _margin, _viewW + 2 * _margin, _viewH + 2 * _margin};
    if (!_direct && EnsureTarget()) {
      SDL_SetRenderTarget(_renderer, _target);
      view.x = view.y = -_margin;
    } else {
      SDL_SetRenderTarget(_renderer, nullptr);
    }
    SDL_RenderSetViewport(_renderer, &view);
  }
  SDL_RenderSetClipRect(_renderer, nullptr);
  return oldW != _viewW || oldH != _viewH;
}

void Display::Submit() {
  if (_headless) {
    // The software renderer queues commands; flushing leaves the finished frame in the surface.
    SDL_RenderFlush(_renderer);
    return;
  }
  _keepNext = false;
  if (_direct || !_target) {
    BlackenBars();
  } else {
    SDL_SetRenderTarget(_renderer, nullptr);
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
    SDL_RenderClear(_renderer);
    SDL_Rect dst{_viewX, _viewY, _viewW, _viewH};
    SDL_RenderCopy(_renderer, _target, nullptr, &dst);
  }
  // SDL rescales touches to the window's viewport as they arrive, between frames: the whole
  // window keeps them as they were (the view's own place is ours to take off).
  SDL_RenderSetViewport(_renderer, nullptr);
  // A software GL rasterises on threads of its own once it is flushed: the frame is drawn
  // while the game thread simulates the next one, instead of while it waits in the swap.
  SDL_RenderFlush(_renderer);
  if (_glFlush) _glFlush();
  _submitted = true;
}

void Display::ShowSubmitted() {
  if (!_submitted) return;
  _submitted = false;
  SDL_RenderPresent(_renderer);
}

// Drawn straight into the window, the view's clear covered the letterbox bars too.
void Display::BlackenBars() {
  if (_viewX <= 0 && _viewY <= 0 && _viewW >= _outputW && _viewH >= _outputH) return;
  SDL_RenderSetViewport(_renderer, nullptr);
  SDL_RenderSetClipRect(_renderer, nullptr);
  SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
  const int right = _viewX + _viewW, bottom = _viewY + _viewH;
  const SDL_Rect bars[4] = {{0, 0, _outputW, _viewY},
                            {0, bottom, _outputW, _outputH - bottom},
                            {0, _viewY, _viewX, _viewH},
                            {right, _viewY, _outputW - right, _viewH}};
  for (const SDL_Rect& bar : bars)
    if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(_renderer, &bar);
}

SDL_Surface* Display::ReadFrame() const {
  if (_headless) {
    SDL_RenderFlush(_renderer);
    return SDL_DuplicateSurface(_surface);
  }
  SDL_Surface* out =
      SDL_CreateRGBSurfaceWithFormat(0, _viewW, _viewH, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  SDL_Texture* previous = SDL_GetRenderTarget(_renderer);
  SDL_Rect rect{0, 0, _viewW, _viewH};
  if (_target && !_direct) {
    SDL_SetRenderTarget(_renderer, _target);
  } else {
    rect.x = _viewX;
    rect.y = _viewY;
  }
  int rc =
      SDL_RenderReadPixels(_renderer, &rect, SDL_PIXELFORMAT_ARGB8888, out->pixels, out->pitch);
  SDL_SetRenderTarget(_renderer, previous);
  if (rc != 0) {
    Log::Warning("display: could not read the frame back: " + SdlError());
    SDL_FreeSurface(out);
    return nullptr;
  }
  return out;
}

bool Display::SavePNG(const std::string& path, std::string* why) const {
  SDL_Surface* frame = ReadFrame();
  if (!frame) {
    if (why) *why = "the frame could not be read back";
    return false;
  }
  // Screenshots are opaque: the view's alpha carries nothing.
  SDL_SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE);
  errno = 0;
  int rc = IMG_SavePNG(frame, path.c_str());
  const int err = errno;
  SDL_FreeSurface(frame);
  if (rc != 0) {
    std::string reason = SdlError();
    if (err != 0) reason += " (" + std::string(std::strerror(err)) + ")";
    if (why)
      *why = reason;
    else
      Log::Error("display: could not write " + path + ": " + reason);
    return false;
  }
  return true;
}

Rgba8 Display::PixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= _viewW || y >= _viewH) return {};
  Uint32 argb = 0;
  if (_headless) {
    SDL_RenderFlush(_renderer);
    argb = *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(_surface->pixels) +
                                            y * _surface->pitch + x * 4);
  } else {
    SDL_Texture* previous = SDL_GetRenderTarget(_renderer);
    SDL_Rect rect{x, y, 1, 1};
    if (_target) {
      SDL_SetRenderTarget(_renderer, _target);
    } else {
      rect.x += _viewX;
      rect.y += _viewY;
    }
    SDL_RenderReadPixels(_renderer, &rect, SDL_PIXELFORMAT_ARGB8888, &argb, 4);
    SDL_SetRenderTarget(_renderer, previous);
  }
  return {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8),
          static_cast<uint8_t>(argb), static_cast<uint8_t>(argb >> 24)};
}

int Display::AddEventListener(EventListener listener) {
  if (!listener) return 0;
  int id = _nextListenerId++;
  // Growing the list while a listener runs would move the function being called.
  (_dispatching ? _addedWhileDispatching : _listeners).push_back({id, std::move(listener)});
  return id;
}

void Display::RemoveEventListener(int id) {
  for (Listener& l : _listeners)
    if (l.id == id) l.removed = true;
  std::erase_if(_addedWhileDispatching, [id](const Listener& l) { return l.id == id; });
  if (_dispatching == 0) std::erase_if(_listeners, [](const Listener& l) { return l.removed; });
}

void Display::WaitEvents(int timeoutMs) {
  SDL_WaitEventTimeout(nullptr, timeoutMs);
  PumpEvents();
}

void Display::PumpEvents() {
  SDL_Event e;
  ++_dispatching;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) _quitRequested = true;
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) _quitRequested = true;
    if (e.type == SDL_WINDOWEVENT) OnWindowEvent(e);
    for (Listener& l : _listeners)
      if (!l.removed) l.fn(e);
  }
  if (--_dispatching > 0) return;
  std::erase_if(_listeners, [](const Listener& l) { return l.removed; });
  for (Listener& l : _addedWhileDispatching) _listeners.push_back(std::move(l));
  _addedWhileDispatching.clear();
}
