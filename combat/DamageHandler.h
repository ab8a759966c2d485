// DamageHandler: the one entry point of every hit, from a projectile or a damaging effect. It
// drops hits that must not land, applies the attacker's damage stat, rolls critical hits, applies
// the player's defence, damages the target, and for hits by the player's ship counts kills and
// shows a floating number over the target. It also holds the damage types' colours.
#pragma once

#include "foundation/SoundCue.h"

#include <memory>
#include <vector>

#include "combat/Damage.h"
#include "combat/Entity.h"
#include "foundation/Singleton.h"
#include "runtime/core/Color.h"
#include "runtime/core/Fields.h"

class ADamagable;
class Template;

/// Who a hit comes from: the attacker and its stat map, held so that a shot still in flight
/// resolves with the stats of a ship destroyed meanwhile (`entity` then reads as none).
struct Attacker {
  Ref<Entity> entity;
  std::shared_ptr<const StatMap> stats;
  /// The attacker as it is now.
  static Attacker Of(Entity* e);
};

class DamageHandler : public Singleton<DamageHandler> {
  COMPONENT(DamageHandler)

 public:
  /// Font sizes of floating numbers, canvas units.
  static constexpr float NORMAL_FONT_SIZE = 325;
  static constexpr float CRITICAL_FONT_SIZE = 425;
  /// Base critical chance fed to the Crits stat (the 32-bit 0.02, widened).
  static constexpr double BASE_CRIT_CHANCE = static_cast<double>(0.02f);

  /// Colour of critical numbers.
  Color critColor = Color::White();
  /// Colours by damage type; the first entry of a type wins.
  std::vector<Damage::Settings> settings;
  /// The floating number (a FloatingText on a world-space canvas).
  const Template* floatingText = nullptr;
  /// Heard when a hit lands on an enemy, when it is critical, and when it lands on the player.
  SoundCue hitSound;
  SoundCue criticalSound;
  SoundCue hurtSound;

  /// Resolves one hit of `damages` raw damage by `from` on `to`. Hits that must not land (self,
  /// dead target, dashing player) end silently. Does nothing without a handler in the scene.
  static void Damage(Entity* from, ADamagable* to, float damages, Damage::Type type);
  /// The same for an attacker that may have been destroyed since it fired.
  static void Damage(const Attacker& from, ADamagable* to, float damages, Damage::Type type);

  /// Colour of numbers of `type`: the first matching entry, else transparent black.
  Color ColorOf(Damage::Type type) const;

  /// Serialised: critColor, settings, floatingText and the three hit sounds.
  void Describe(Fields& f) override;

 private:
  void Resolve(const Attacker& from, ADamagable& to, float damages, Damage::Type type);
  bool RollCritical(const StatMap* from, Damage::Type type) const;
  void PlayerAttack(ADamagable& to, float d, bool critical, Damage::Type type);
  void ShowNumber(ADamagable& to, float d, bool critical, Damage::Type type);
};
