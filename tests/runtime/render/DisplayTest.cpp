// The display without a display server: headless frames, screenshots, pixels read back, the
// event queue handed to listeners, and the renderer module's frame around it.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include "RenderTestKit.h"
#include "TempDir.h"
#include "runtime/camera/Camera.h"
#include "runtime/core/Log.h"
#include "runtime/platform/Display.h"

using namespace rendertest;

namespace {

DisplayOptions Headless(int w, int h) {
  DisplayOptions o;
  o.headless = true;
  o.width = w;
  o.height = h;
  return o;
}

SDL_Event UserEvent(int code) {
  SDL_Event e{};
  e.type = SDL_USEREVENT;
  e.user.code = code;
  return e;
}

}  // namespace

TEST(DisplayTest, HeadlessNeedsNoDisplayServerAndNoVideo) {
  // With no display named in the environment and no video driver chosen, opening can only succeed
  // if the headless path needs none of them. SDL's video part must stay down too, which the zero
  // from SDL_WasInit shows.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  auto d = Display::Open(Headless(64, 128));
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->headless());
  EXPECT_EQ(d->viewWidth(), 64);
  EXPECT_EQ(d->viewHeight(), 128);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  EXPECT_EQ(Display::Current(), d.get());
  d.reset();
  EXPECT_EQ(Display::Current(), nullptr);
}

TEST(DisplayTest, ListenersGetEveryEventInOrderAndMayChangeTheListWhileCalled) {
  auto d = Display::Open(Headless(16, 16));
  ASSERT_NE(d, nullptr);
  std::vector<int> first, second, late;
  // Declared before the listener and captured by reference: the id is known only once
  // AddEventListener has returned, and the listener needs it later to remove itself.
  int selfId = 0;
  selfId = d->AddEventListener([&](const SDL_Event& e) {
    if (e.type != SDL_USEREVENT) return;
    first.push_back(e.user.code);
    // After its first event it leaves and brings in another listener.
    d->RemoveEventListener(selfId);
    d->AddEventListener([&](const SDL_Event& e2) {
      if (e2.type == SDL_USEREVENT) late.push_back(e2.user.code);
    });
  });
  d->AddEventListener([&](const SDL_Event& e) {
    if (e.type == SDL_USEREVENT) second.push_back(e.user.code);
  });
  for (int code : {1, 2, 3}) {
    // SDL copies the event into its queue, so the local one may end with each pass. The listeners
    // hear nothing until PumpEvents.
    SDL_Event e = UserEvent(code);
    SDL_PushEvent(&e);
  }
  d->PumpEvents();
  // The first listener left during event 1 and so misses 2 and 3; the one behind it loses no event
  // through that removal.
  EXPECT_EQ(first, std::vector<int>({1}));
  EXPECT_EQ(second, std::vector<int>({1, 2, 3}));
  EXPECT_TRUE(late.empty()) << "added during delivery: gets the next pump's events";

  SDL_Event e = UserEvent(4);
  SDL_PushEvent(&e);
  d->PumpEvents();
  EXPECT_EQ(first, std::vector<int>({1}));
  EXPECT_EQ(late, std::vector<int>({4}));
  EXPECT_EQ(d->AddEventListener(nullptr), 0);
}

TEST(DisplayTest, AQuitEventAsksToClose) {
  auto d = Display::Open(Headless(16, 16));
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->quitRequested());
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  d->PumpEvents();
  EXPECT_TRUE(d->quitRequested());
}

class RendererTest : public RenderTest {};

TEST_F(RendererTest, ScreenSizeFollowsTheView) {
  EXPECT_EQ(Screen::width(), W);
  EXPECT_EQ(Screen::height(), H);
  EXPECT_EQ(renderer->painter().width(), W);
  EXPECT_EQ(renderer->painter().height(), H);
}

TEST_F(RendererTest, ClearsToTheMainCameraBackgroundOrBlackWithoutOne) {
  Frame();
  EXPECT_EQ(At(5, 5), (Rgba8{0, 0, 0, 255}));
  Camera* cam = rt->scene().CreateGameObject("Camera")->AddComponent<Camera>();
  cam->backgroundColor = {0.2f, 0.4f, 0.6f, 1};
  Frame();
  EXPECT_TRUE(Near(At(5, 5), ToRgba8({0.2f, 0.4f, 0.6f}))) << At(5, 5);
  // The corner opposite the first pixel, so the clear has to reach across the whole view.
  EXPECT_TRUE(Near(At(W - 1, H - 1), ToRgba8({0.2f, 0.4f, 0.6f}))) << At(W - 1, H - 1);
}

TEST_F(RendererTest, SavePngWritesTheFrameAsAReadablePicture) {
  FnLayer layer([](Painter& p) {
    p.FillRect({0, 0, float(W), float(H)}, {0.1f, 0.2f, 0.3f, 1});
    p.FillRect({10, 20, 30, 40}, {1, 0.5f, 0, 1});
  });
  Frame();
  TempDir dir;
  std::string file = (dir.path() / "frame.png").string();
  ASSERT_TRUE(renderer->SavePNG(file));

  SDL_Surface* loaded = IMG_Load(file.c_str());
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  // The loader picks the surface format to suit the file, so the picture is converted to one known
  // layout before its pixels are taken apart.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  ASSERT_NE(argb, nullptr);
  EXPECT_EQ(argb->w, W);
  EXPECT_EQ(argb->h, H);
  auto pixel = [&](int x, int y) {
    // `pitch` is the length of a row in bytes and may include padding, so the row offset is
    // divided by 4 to count 32-bit pixels; ARGB8888 keeps alpha in the top byte and blue in the
    // lowest.
    Uint32 v = static_cast<Uint32*>(argb->pixels)[y * argb->pitch / 4 + x];
    return Rgba8{uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), uint8_t(v >> 24)};
  };
  EXPECT_EQ(pixel(20, 30), At(20, 30));
  EXPECT_TRUE(Near(pixel(20, 30), ToRgba8({1, 0.5f, 0}))) << pixel(20, 30);
  EXPECT_TRUE(Near(pixel(100, 300), ToRgba8({0.1f, 0.2f, 0.3f}))) << pixel(100, 300);
  EXPECT_EQ(pixel(100, 300).a, 255);
  SDL_FreeSurface(argb);
}

TEST_F(RendererTest, SavePngToAnUnwritablePlaceFailsWithAMessage) {
  LogCapture log;
  EXPECT_FALSE(renderer->SavePNG("/nonexistent-folder/frame.png"));
  EXPECT_EQ(log.Count("/nonexistent-folder/frame.png"), 1);
}

TEST_F(RendererTest, WithoutDrawingEveryFrameAPixelOrScreenshotDrawsTheCurrentState) {
  renderer->SetDrawEveryFrame(false);
  Color c = Color::Red();
  // `c` is captured by reference: each drawing uses the colour of that moment, which tells a fresh
  // drawing from a kept one.
  FnLayer layer([&](Painter& p) { p.FillRect({0, 0, 10, 10}, c); });
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(renderer->framesDrawn(), 0u);
  EXPECT_TRUE(Near(At(5, 5), {255, 0, 0, 255}));
  EXPECT_EQ(renderer->framesDrawn(), 1u);
  At(5, 5);
  EXPECT_EQ(renderer->framesDrawn(), 1u) << "nothing changed since: no redraw";
  c = Color::Green();
  // After a further frame the next read draws again: the count goes from 1 to 2 and the pixel from
  // red to green.
  Frame();
  EXPECT_TRUE(Near(At(5, 5), {0, 255, 0, 255}));
  EXPECT_EQ(renderer->framesDrawn(), 2u);
}

TEST_F(RendererTest, EventsPushedBeforeAFrameReachListenersDuringIt) {
  std::vector<int> codes;
  renderer->display().AddEventListener([&](const SDL_Event& e) {
    if (e.type == SDL_USEREVENT) codes.push_back(e.user.code);
  });
  SDL_Event e = UserEvent(7);
  SDL_PushEvent(&e);
  // PumpEvents is not called here: the frame itself has to empty the queue into the listeners.
  Frame();
  EXPECT_EQ(codes, std::vector<int>({7}));
}

TEST(RendererModuleTest, SeveralRuntimesOneAfterAnother) {
  for (int i = 0; i < 3; ++i) {
    Runtime rt;
    Renderer* r = Renderer::AddHeadless(rt, 32 + i, 64);
    ASSERT_NE(r, nullptr);
    // Declared after the runtime, so it is destroyed first in each round. The pixel read below,
    // (4, 44), lies in the green square, which covers x 0 to 7 and y 40 to 47.
    FnLayer layer([](Painter& p) {
      p.DrawText("开始", {0, 0}, 12, Color::White());
      p.FillRect({0, 40, 8, 8}, Color::Green());
    });
    rt.Tick(1.0 / 60);
    EXPECT_EQ(r->PixelAt(4, 44), (Rgba8{0, 255, 0, 255}));
    // The width is 32, 33, then 34, so a size left over from the round before would show.
    EXPECT_EQ(Screen::width(), 32 + i);
  }
}
