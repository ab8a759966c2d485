// HouseAdPanel: one house advertisement on the screen — the full-screen interstitial, the
// rewarded card or the banner strip. Its artwork is authored in its template; this component
// runs the countdown to the close button, the reward timer and the auto-close of unattended
// runs, all in real time (game time is frozen behind a full-screen ad).
#pragma once

#include <functional>
#include <string>

#include "runtime/ads/AdPresenter.h"
#include "runtime/core/Component.h"
#include "runtime/core/Fields.h"

class Button;
class Image;
class Text;

class HouseAdPanel : public Component {
  COMPONENT(HouseAdPanel)

 public:
  /// Closes the ad; hidden until the countdown ends (full-screen panels).
  Ref<Button> bClose;
  /// The call to action; a tap is the ad's click.
  Ref<Button> bAction;
  /// "Close in 3": the countdown while the close button waits (may be empty).
  Ref<Text> tCountdown;
  /// Rewarded card: fills from 0 to 1 until the reward is earned (may be empty).
  Ref<Image> iProgress;
  /// Rewarded card: the line that says whether the reward is earned (may be empty).
  Ref<Text> tReward;
  /// Text of the countdown; "{s}" becomes the whole seconds left.
  std::string countdownFormat = "Close in {s}";
  /// Texts of the reward line before and after the reward.
  std::string rewardPending = "Watch to the end for your reward";
  std::string rewardEarned = "Reward earned!";

  void Describe(Fields& f) override;
  void OnCreate() override;
  void OnUpdate() override;

  /// Puts the panel up. Full-screen: the close button shows after `closeDelay` real seconds, the
  /// reward is granted after `rewardSeconds` (rewarded only; below 0 for none), and with
  /// `autoClose` the panel closes itself after `displaySeconds`.
  void Open(AdShowHandlers handlers, float closeDelay, float rewardSeconds, bool autoClose,
            float displaySeconds);
  /// Shows the banner strip (no countdown); `clicked` runs on a tap.
  void OpenBanner(std::function<void()> clicked);
  /// Takes the panel down; a full-screen panel reports hidden.
  void Close();
  /// Whether the panel is up.
  bool isOpen() const { return _open; }
  /// Real seconds since it opened.
  float elapsed() const { return _elapsed; }
  /// Whether the close button is showing.
  bool closeVisible() const;

 private:
  void OnCloseClicked();
  static void Focus(Button* button);
  void OnActionClicked();
  void Refresh();

  AdShowHandlers _handlers;
  std::function<void()> _bannerClicked;
  float _closeDelay = 0;
  float _rewardSeconds = -1;
  float _displaySeconds = 0;
  float _elapsed = 0;
  bool _autoClose = false;
  bool _open = false;
  bool _rewarded = false;
  bool _listening = false;
};
