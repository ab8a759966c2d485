/*
 * Maps names to plain functions that change the player, its hull's turrets or its shield. Find
 * only looks a function up; the caller keeps the pointer and runs it later. The functions hold no
 * state and fetch the player and hull on each call, so after a hull exchange they act on the new
 * one.
 */
#include "upgrades/DictionnaryFunctionUpgrades.h"

#include <array>
#include <utility>

#include "combat/Turret.h"
#include "foundation/VTBehaviour.h"
#include "game/ResourcesManager.h"
#include "player/Player.h"
#include "player/Spaceship.h"
#include "upgrades/Shield.h"

namespace {

using Function = DictionnaryFunctionUpgrades::Function;

// The size must equal the number of entries: too small does not compile, and too large leaves
// entries with an empty name and a null function.
const std::array<std::pair<std::string_view, Function>, 12> TABLE{{
    {"AddUpgradeMoreShot", &DictionnaryFunctionUpgrades::AddUpgradeMoreShot},
    {"UpgradeMoreShot", &DictionnaryFunctionUpgrades::UpgradeMoreShot},
    {"RemoveMoreShot", &DictionnaryFunctionUpgrades::RemoveMoreShot},
    {"AddUpgradePierce", &DictionnaryFunctionUpgrades::AddUpgradePierce},
    {"UpgradePierce", &DictionnaryFunctionUpgrades::UpgradePierce},
    {"RemovePierce", &DictionnaryFunctionUpgrades::RemovePierce},
    {"AddUpgradeDash", &DictionnaryFunctionUpgrades::AddUpgradeDash},
    {"UpgradeDash", &DictionnaryFunctionUpgrades::UpgradeDash},
    {"RemoveDash", &DictionnaryFunctionUpgrades::RemoveDash},
    {"AddUpgradeBarrier", &DictionnaryFunctionUpgrades::AddUpgradeBarrier},
    {"UpgradeBarrier", &DictionnaryFunctionUpgrades::UpgradeBarrier},
    {"RemoveBarrier", &DictionnaryFunctionUpgrades::RemoveBarrier},
}};

Spaceship* Ship() {
  Player* p = VTBehaviour::player();
  return p ? p->spaceship() : nullptr;
}

template <class Fn>
void ForEachTurret(Fn fn) {
  // Does nothing without a hull, and skips empty turret references.
  if (Spaceship* ship = Ship())
    for (Ref<Turret>& turret : ship->turrets)
      if (turret) fn(*turret);
}

// The player's shot template at `index` of the resources manager's list, or nullptr.
const Template* PlayerShot(size_t index) {
  const ResourcesManager* resources = VTBehaviour::resourcesManager();
  if (!resources || index >= resources->projectilesPlayer.size()) return nullptr;
  return resources->projectilesPlayer[index];
}

void SetShot(size_t index) {
  const Template* shot = PlayerShot(index);
  // When the list has no such template, the turrets keep the shot they have.
  if (!shot) return;
  ForEachTurret([shot](Turret& t) { t.projectile = shot; });
}

Shield* ShipShield() {
  Spaceship* ship = Ship();
  return ship ? ship->shield.Get() : nullptr;
}

}  // namespace

Function DictionnaryFunctionUpgrades::Find(std::string_view name) {
  for (const auto& [key, fn] : TABLE)
    if (key == name) return fn;
  return nullptr;
}

Function DictionnaryFunctionUpgrades::Find(std::string_view prefix, std::string_view key) {
  for (const auto& [name, fn] : TABLE)
    if (name.size() == prefix.size() + key.size() && name.starts_with(prefix) &&
        name.ends_with(key))
      return fn;
  return nullptr;
}

// Adds to the turret's count, so turrets starting at 1 shot reach 4 at tier 3.
void DictionnaryFunctionUpgrades::AddUpgradeMoreShot() {
  ForEachTurret([](Turret& t) { ++t.bulletNb; });
}

void DictionnaryFunctionUpgrades::UpgradeMoreShot() {
  ForEachTurret([](Turret& t) { ++t.bulletNb; });
}

void DictionnaryFunctionUpgrades::RemoveMoreShot() {
  ForEachTurret([](Turret& t) { t.bulletNb = 1; });
}

void DictionnaryFunctionUpgrades::AddUpgradePierce() {
  SetShot(1);
}

void DictionnaryFunctionUpgrades::UpgradePierce() {}

void DictionnaryFunctionUpgrades::RemovePierce() {
  SetShot(0);
}

// Sets the count outright instead of adding. It belongs to the player and not the hull, so
// replaying the tiers after a hull exchange rebuilds it, 1, 2, 3 for tier 3, and does not double
// it.
void DictionnaryFunctionUpgrades::AddUpgradeDash() {
  if (Player* p = VTBehaviour::player()) p->SetMaxDash(1);
}

void DictionnaryFunctionUpgrades::UpgradeDash() {
  if (Player* p = VTBehaviour::player()) p->SetMaxDash(p->maxDash() + 1);
}

void DictionnaryFunctionUpgrades::RemoveDash() {
  if (Player* p = VTBehaviour::player()) p->SetMaxDash(0);
}

// Makes the same single call as UpgradeBarrier, so replaying tier 3 on a new hull calls SetUpgrade
// three times.
void DictionnaryFunctionUpgrades::AddUpgradeBarrier() {
  if (Shield* s = ShipShield()) s->SetUpgrade();
}

void DictionnaryFunctionUpgrades::UpgradeBarrier() {
  if (Shield* s = ShipShield()) s->SetUpgrade();
}

void DictionnaryFunctionUpgrades::RemoveBarrier() {
  if (Shield* s = ShipShield()) s->Remove();
}
