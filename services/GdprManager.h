// GdprManager: the consent panel. It asks the player whether ads may be personalised and whether
// analytics may measure them, keeps both answers in the kit's data store, passes the analytics
// answer to the attribution services, and links to the privacy policy. The ads manager opens it.
#pragma once

#include <functional>

#include "runtime/core/Color.h"
#include "runtime/core/Fields.h"
#include "services/BaseManager.h"

class Button;
class Image;
class Text;

class GdprManager : public BaseManager {
  COMPONENT(GdprManager)

 public:
  /// Colour of a switch that is on, and of one that is off.
  static constexpr Color COLOR_ON{0.55f, 0.93f, 1.0f, 1};
  static constexpr Color COLOR_OFF{0.45f, 0.47f, 0.55f, 1};

  /// The panel's object (authored), hidden on creation.
  Ref<GameObject> panel;
  /// The two switches and their state labels ("ON" / "OFF").
  Ref<Button> bAds;
  Ref<Button> bAnalytics;
  Ref<Text> tAds;
  Ref<Text> tAnalytics;
  /// Stores the answers and closes the panel.
  Ref<Button> bDone;
  /// Opens the privacy policy in the browser.
  Ref<Button> bPolicy;

  void Describe(Fields& f) override;
  void OnCreate() override;

  /// Opens the panel with the stored answers; `onClosed` runs once it is closed.
  void Show(std::function<void()> onClosed);
  /// Whether the panel is on screen.
  bool IsVisible() const;
  /// The answers shown on the panel now.
  bool adsChoice() const { return _ads; }
  bool analyticsChoice() const { return _analytics; }

 private:
  void OnAds();
  void OnAnalytics();
  void OnDone();
  void OnPolicy();
  void Repaint();

  std::function<void()> _onClosed;
  bool _ads = true;
  bool _analytics = true;
  bool _listening = false;
};
