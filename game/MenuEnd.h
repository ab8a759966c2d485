// MenuLose and MenuWin: the end-of-run screens; their one button goes back home after the
// interstitial step.
#pragma once

#include "game/UIElement.h"
#include "runtime/core/Fields.h"

class Button;

/// Sends the game home through the interstitial step when `button` is clicked.
class AMenuEnd : public UIElement {
 public:
  void OnStart() override;

 protected:
  virtual Button* button() const = 0;

 private:
  void OnClick();
};

class MenuLose : public AMenuEnd {
  COMPONENT(MenuLose)

 public:
  Ref<Button> bRetry;
  void Describe(Fields& f) override;

 protected:
  Button* button() const override;
};

class MenuWin : public AMenuEnd {
  COMPONENT(MenuWin)

 public:
  Ref<Button> bNext;
  void Describe(Fields& f) override;

 protected:
  Button* button() const override;
};
