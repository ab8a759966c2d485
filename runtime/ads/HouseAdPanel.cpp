/*
 * Runs one advertisement panel, either as a timed full-screen ad or as an untimed banner strip.
 * The sign of _closeDelay tells the modes apart: OpenBanner sets -1, and a delay of 0 or more
 * means full screen. Opening stores the callbacks, OnUpdate adds up real time, and Refresh derives
 * the widgets from that time. Button taps and the auto-close end in the same Close, which reports
 * hidden.
 */
#include "runtime/ads/HouseAdPanel.h"

#include <cmath>

#include "runtime/core/Time.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"

REGISTER_COMPONENT(HouseAdPanel, 0);

void HouseAdPanel::Describe(Fields& f) {
  f("bClose", bClose);
  f("bAction", bAction);
  f("tCountdown", tCountdown);
  f("iProgress", iProgress);
  f("tReward", tReward);
  f("countdownFormat", countdownFormat);
  f("rewardPending", rewardPending);
  f("rewardEarned", rewardEarned);
}

void HouseAdPanel::OnCreate() {
  // Guards against adding the listeners twice, which would report each tap twice.
  if (!_listening) {
    _listening = true;
    if (bClose) bClose->onClick.AddListener(this, &HouseAdPanel::OnCloseClicked);
    if (bAction) bAction->onClick.AddListener(this, &HouseAdPanel::OnActionClicked);
  }
  // A panel opened before this hook runs must stay up, so only an unopened one is hidden.
  if (!_open) gameObject().SetActive(false);
}

void HouseAdPanel::Open(AdShowHandlers handlers, float closeDelay, float rewardSeconds,
                        bool autoClose, float displaySeconds) {
  _handlers = std::move(handlers);
  // Left in place, an old banner callback would catch this ad's taps in OnActionClicked.
  _bannerClicked = nullptr;
  _closeDelay = closeDelay;
  _rewardSeconds = rewardSeconds;
  _autoClose = autoClose;
  _displaySeconds = displaySeconds;
  _elapsed = 0;
  _rewarded = false;
  _open = true;
  gameObject().SetActive(true);
  // The keyboard's Enter goes to the ad, never to a menu button under it.
  Focus(bAction.Get());
  Refresh();
}

void HouseAdPanel::Focus(Button* button) {
  if (EventSystem* events = EventSystem::current()) events->SetFocusedButton(button);
}

void HouseAdPanel::OpenBanner(std::function<void()> clicked) {
  _handlers = {};
  _bannerClicked = std::move(clicked);
  _closeDelay = -1;
  _rewardSeconds = -1;
  _autoClose = false;
  _open = true;
  gameObject().SetActive(true);
  Refresh();
}

void HouseAdPanel::Close() {
  // A second call returns here, so hidden is reported at most once per opening.
  if (!_open) return;
  _open = false;
  bool fullScreen = _closeDelay >= 0;
  gameObject().SetActive(false);
  if (fullScreen) Focus(nullptr);
  // The handler may open the next ad; take it out first.
  std::function<void()> hidden = std::move(_handlers.hidden);
  _handlers = {};
  _bannerClicked = nullptr;
  if (hidden) hidden();
}

bool HouseAdPanel::closeVisible() const {
  return bClose && bClose->gameObject().activeSelf();
}

void HouseAdPanel::OnUpdate() {
  if (!_open || _closeDelay < 0) return;
  _elapsed += Time::unscaledDeltaTime();
  // The reward is checked before the auto-close, so when both fall due in one frame the reward is
  // still granted first.
  if (!_rewarded && _rewardSeconds >= 0 && _elapsed >= _rewardSeconds) {
    _rewarded = true;
    if (_handlers.rewarded) _handlers.rewarded();
  }
  Refresh();
  if (_autoClose && _elapsed >= _displaySeconds) Close();
}

void HouseAdPanel::Refresh() {
  bool fullScreen = _closeDelay >= 0;
  bool canClose = fullScreen && _elapsed >= _closeDelay;
  // Acting only on a change moves the focus once, not on every frame.
  if (bClose && bClose->gameObject().activeSelf() != canClose) {
    bClose->gameObject().SetActive(canClose);
    if (canClose) Focus(bClose.Get());  // Enter closes the ad from now on
  }
  if (tCountdown) {
    bool counting = fullScreen && !canClose;
    if (tCountdown->gameObject().activeSelf() != counting)
      tCountdown->gameObject().SetActive(counting);
    if (counting) {
      // Rounding up keeps 1 showing until the button appears: with a delay of 3, 0.4 seconds
      // elapsed gives 3 and 2.2 gives 1.
      int left = static_cast<int>(std::ceil(_closeDelay - _elapsed));
      std::string text = countdownFormat;
      if (size_t at = text.find("{s}"); at != std::string::npos)
        text.replace(at, 3, std::to_string(std::max(1, left)));
      if (tCountdown->text != text) tCountdown->text = text;
    }
  }
  // Needs a positive time to divide by; 2 of 5 seconds fills 0.4.
  if (iProgress && _rewardSeconds > 0)
    iProgress->fillAmount = std::min(1.0f, _elapsed / _rewardSeconds);
  if (tReward) {
    const std::string& line = _rewarded ? rewardEarned : rewardPending;
    if (tReward->text != line) tReward->text = line;
  }
}

void HouseAdPanel::OnCloseClicked() {
  if (_open && closeVisible()) Close();
}

void HouseAdPanel::OnActionClicked() {
  if (!_open) return;
  if (_bannerClicked) {
    _bannerClicked();
    return;
  }
  if (_handlers.clicked) _handlers.clicked();
}
