// MenuPlanet: the panel that opens when the player lands on a planet. It freezes the game (time
// scale 0), grows onto the screen in real time and shows the heal panel or the upgrade panel;
// closing shrinks it away and only then resumes the game and frees the ship.
#pragma once

#include "game/UIElement.h"
#include "runtime/core/Fields.h"

class APlanet;
class Game;
class HealthHealUI;
class UpgradesPlanetUI;

class MenuPlanet : public UIElement {
  COMPONENT(MenuPlanet)

 public:
  /// Real seconds of the growing and the shrinking.
  static constexpr float GROW_TIME = 0.7f;

  /// The heal panel.
  Ref<HealthHealUI> HealthBarUI;
  /// The upgrade panel.
  Ref<UpgradesPlanetUI> StatsUI;

  /// The planet landed on (set by DisplayHealth and DisplayStats), or none.
  APlanet* planet() const;
  /// The planet menu of the game's in-game panel, or nullptr.
  static MenuPlanet* Of(Game* game);

  void Describe(Fields& f) override;
  /// The panel starts shrunk to nothing, so every opening grows from 0.
  void OnCreate() override;

  /// Opens the menu on the heal panel for `planet`.
  void DisplayHealth(APlanet* planet);
  /// Opens the menu on the upgrade panel for `planet`.
  void DisplayStats(APlanet* planet);
  /// Activates the panel, sets the time scale to 0 at once and grows the panel to full size over
  /// GROW_TIME real seconds.
  void Display() override;
  /// Shrinks the panel over GROW_TIME real seconds; then hides it, lets the ship fly again, sets
  /// the time scale back to 1 and deactivates both sub-panels.
  void Hide() override;
  /// Once, while the menu is closed: runs the creation steps of the menu and its upgrade panel
  /// with no planet set (no offer is drawn, nothing shows), then closes them again, so the first
  /// landing finds every part made.
  void MakePartsReady();
  /// True from Hide until the closing has finished.
  bool closing() const { return _closing; }

 private:
  void FinishClosing();

  Ref<APlanet> _planet;
  bool _closing = false;
  bool _partsReady = false;
};
