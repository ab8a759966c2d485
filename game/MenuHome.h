// MenuHome: the home screen with the play and settings buttons. A tap anywhere on it that is not
// on a button starts the run as Play does (the tagline says "Tap to start"; give the menu's object
// a raycast target, such as a clear Image, to catch those taps). While it is shown it keeps the
// no-connection cover up to date.
#pragma once

#include "game/UIElement.h"
#include "runtime/core/Fields.h"
#include "runtime/ui/PointerEvents.h"

class Button;

class MenuHome : public UIElement, public IPointerClickHandler {
  COMPONENT(MenuHome)

 public:
  Ref<Button> bPlay;
  Ref<Button> bSetting;

  void Describe(Fields& f) override;
  void OnStart() override;
  void OnLateUpdate() override;
  /// A tap on the screen itself, past the buttons: starts the run.
  void OnPointerClick(PointerEventData& data) override;

 private:
  void OnPlay();
  void OnSetting();
};
