// CurrencyUI: a HUD counter of one account (the upgrade points, or any currency the loot
// tables name): its icon and amount. A rise flashes the label to cAdd and bumps it up, a fall
// flashes cRemove and dips it. Each start of a run empties the account it shows.
#pragma once

#include "game/UIElement.h"
#include "runtime/core/Color.h"
#include "runtime/core/Fields.h"

class CurrencySO;
class Image;
class Text;

class CurrencyUI : public UIElement {
  COMPONENT(CurrencyUI)

 public:
  /// Seconds of the bump and of the colour flash; the bump's height in interface units.
  static constexpr float FLASH_TIME = 0.15f;
  static constexpr float BUMP = 30.0f;

  /// The account shown.
  CurrencySO* currency = nullptr;
  Ref<Image> iCurrency;
  Ref<Text> tCurrency;
  /// Colours flashed on an increase and on a decrease.
  Color cAdd{0.5f, 1, 0.5f, 1};
  Color cRemove{1, 0.4f, 0.4f, 1};

  void Describe(Fields& f) override;
  /// Shows the account's icon and amount and listens to it and to the game state.
  void OnCreate() override;
  /// Shows the counter and its icon.
  void Display() override;
  /// Hides the counter and its icon.
  void Hide() override;

  /// The amount last shown.
  int last() const { return _last; }

 private:
  void OnAmountChanged(int amount);
  void OnRunStarted();

  int _last = 0;
};
