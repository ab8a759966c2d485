#include "runtime/platform/WebPage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>

#include <string>
#include <utility>

#include "runtime/core/GameObject.h"
#include "runtime/core/RunSummary.h"
#include "runtime/core/Runtime.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/RectTransform.h"

namespace {
struct PageState {
  WebPage::Frame frame;
  WebPage::VisibilityHandler visibility;
  double lastFrameMs = 0;
  bool hidden = false;
  int persistCount = 0;
};
PageState& State() {
  static PageState state;
  return state;
}

void OneFrame() {
  PageState& s = State();
  double now = emscripten_get_now();
  double dt = s.lastFrameMs > 0 ? (now - s.lastFrameMs) / 1000.0 : 0.0;
  s.lastFrameMs = now;
  if (s.frame && !s.frame(dt)) emscripten_cancel_main_loop();
}

void SetHidden(bool hidden) {
  PageState& s = State();
  if (hidden == s.hidden) return;
  s.hidden = hidden;
  if (s.visibility) s.visibility(hidden);
  // Back from the background, the first frame counts no time: the game does not jump ahead.
  if (!hidden) s.lastFrameMs = 0;
  if (hidden) WebPage::PersistData();
}

EM_BOOL OnVisibilityChange(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  SetHidden(e->hidden != 0);
  return EM_FALSE;
}
}  // namespace

// Called by the page when it is being left (pagehide), which a phone may do without ever
// reporting the page as hidden first.
extern "C" EMSCRIPTEN_KEEPALIVE void starwake_page_hide() {
  SetHidden(true);
}

// Called when the browser brings a left page back from its cache (pageshow), where the page
// may not be reported as shown again.
extern "C" EMSCRIPTEN_KEEPALIVE void starwake_page_show() {
  SetHidden(false);
}

// What the page (and the browser test) can ask the game: the run summary line as JSON...
extern "C" EMSCRIPTEN_KEEPALIVE const char* starwake_summary() {
  static std::string line;
  line = RunSummary::Line();
  return line.c_str();
}

// ...and where a visible button's centre is, as "x,y" fractions of the game's view from its
// top-left corner ("" when no such button shows), so a tap can be aimed at it.
extern "C" EMSCRIPTEN_KEEPALIVE const char* starwake_button_centre(const char* nameOrLabel) {
  static std::string answer;
  answer.clear();
  EventSystem* events = EventSystem::current();
  Button* button = events && nameOrLabel ? events->FindButton(nameOrLabel) : nullptr;
  RectTransform* rect = button ? button->gameObject().GetComponent<RectTransform>() : nullptr;
  if (!rect || Screen::width() <= 0 || Screen::height() <= 0) return answer.c_str();
  Vec2 centre = rect->ScreenCenter();
  answer = std::to_string(centre.x / static_cast<float>(Screen::width())) + "," +
           std::to_string(1.0f - centre.y / static_cast<float>(Screen::height()));
  return answer.c_str();
}

bool WebPage::Active() {
  return true;
}

void WebPage::RunFrames(Frame frame) {
  State().frame = std::move(frame);
  State().lastFrameMs = 0;
  EM_ASM({
    if (Module.onGameStarted) Module.onGameStarted();
  });
  // 0 frames per second: the browser's animation frames; true: main() does not go on.
  emscripten_set_main_loop(OneFrame, 0, true);
}

void WebPage::SetVisibilityHandler(VisibilityHandler handler) {
  State().visibility = std::move(handler);
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibilityChange);
  EM_ASM({
    if (!Module.starwakePageHideHooked) {
      Module.starwakePageHideHooked = true;
      window.addEventListener(
          'pagehide', function() { Module._starwake_page_hide(); });
      window.addEventListener(
          'pageshow', function(e) {
            if (e.persisted && !document.hidden) Module._starwake_page_show();
          });
    }
  });
}

void WebPage::PersistData() {
  ++State().persistCount;
  EM_ASM({ Module.starwakePersist(); });
}

int WebPage::PersistCount() {
  return State().persistCount;
}

#else

bool WebPage::Active() {
  return false;
}
void WebPage::RunFrames(Frame) {}
void WebPage::SetVisibilityHandler(VisibilityHandler) {}
void WebPage::PersistData() {}
int WebPage::PersistCount() {
  return 0;
}

#endif
