// MenuHome: the home screen with the play and settings buttons. While it is shown it keeps the
// no-connection cover up to date.
#pragma once

#include "game/UIElement.h"
#include "runtime/core/Fields.h"

class Button;
class MenuBestRuns;

class MenuHome : public UIElement {
  COMPONENT(MenuHome)

 public:
  Ref<Button> bPlay;
  Ref<Button> bSetting;
  /// Opens the best runs panel; optional, like the panel.
  Ref<Button> bBestRuns;
  Ref<MenuBestRuns> menuBestRuns;

  void Describe(Fields& f) override;
  void OnStart() override;
  void OnLateUpdate() override;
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
