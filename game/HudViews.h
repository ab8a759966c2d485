// HudViews: what the game panel needs of its HUD widgets, so the game flow, the player and the
// damage resolver can drive them without knowing the widget classes of the interface folder.
#pragma once

#include "game/UIElement.h"

class ADamagable;

/// A bar that shows the health of one damagable.
class AHealthBar : public UIElement {
 public:
  /// Shows `damagable` from now on: redraws at once, then on every change of its health.
  virtual void Set(ADamagable* damagable) = 0;
};

/// A counter label (kills).
class ACounter : public UIElement {
 public:
  /// Shows `amount`; 0 resets without animation.
  virtual void UpdateCounter(int amount) = 0;
};
