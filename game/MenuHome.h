// MenuHome: the home screen with the play and settings buttons. A tap anywhere on it that is not
// on a button starts the run as Play does (the tagline says "Tap to start"; give the menu's object
// a raycast target, such as a clear Image, to catch those taps). While it is shown it keeps the
// no-connection cover up to date, and lets a windowed game drop to `idleFrameRate` frames a second
// once the player left it alone for `idleAfter` seconds (the sky barely moves; any input brings
// the full rate back).
#pragma once

#include "game/UIElement.h"
#include "runtime/core/Fields.h"
#include "runtime/ui/PointerEvents.h"

class Button;
class MenuBestRuns;

class MenuHome : public UIElement, public IPointerClickHandler {
  COMPONENT(MenuHome)

 public:
  Ref<Button> bPlay;
  Ref<Button> bSetting;
  /// Opens the best runs panel; optional, like the panel.
  Ref<Button> bBestRuns;
  Ref<MenuBestRuns> menuBestRuns;
  /// Frames a second while left alone (0: never slows down), and the real seconds before that.
  int idleFrameRate = 0;
  float idleAfter = 3;

  void Describe(Fields& f) override;
  void OnStart() override;
  /// Offers the idle rate while shown.
  void OnEnable() override;
  void OnDisable() override;
  void OnLateUpdate() override;
  /// A tap on the screen itself, past the buttons: starts the run.
  void OnPointerClick(PointerEventData& data) override;
  /// Hides the home screen and the best runs panel over it.
  void Hide() override;
  /// True while the best runs panel is open.
  bool bestRunsShown() const;
  /// Closes the best runs panel.
  void HideBestRuns();

 private:
  void OnPlay();
  void OnSetting();
  void OnBestRuns();
};
