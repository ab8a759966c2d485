// MenuHome: the home screen with the play and settings buttons. While it is shown it keeps the
// no-connection cover up to date.
#pragma once

#include "game/UIElement.h"
#include "runtime/core/Fields.h"

class Button;

class MenuHome : public UIElement {
  COMPONENT(MenuHome)

 public:
  Ref<Button> bPlay;
  Ref<Button> bSetting;

  void Describe(Fields& f) override;
  void OnStart() override;
  void OnLateUpdate() override;

 private:
  void OnPlay();
  void OnSetting();
};
