/*
 * Keeps the list of owned upgrades and routes each purchase by a lookup on Name: a hit raises the
 * existing component, a miss instantiates the template, stores its component and initialises it.
 * Both successful paths end by raising the same event. The tier query uses the same lookup, and
 * the run summary reads the list when its provider is called.
 */
#include "upgrades/PlayerUpgrades.h"

#include <nlohmann/json.hpp>

#include "player/Player.h"
#include "runtime/core/Log.h"
#include "runtime/core/RunSummary.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Template.h"
#include "upgrades/AUpgrade.h"
#include "upgrades/UpgradeSO.h"

REGISTER_COMPONENT(PlayerUpgrades, 0);

namespace {
// Room for every upgrade of the catalogue, so a first purchase mid-run does not grow the list.
constexpr size_t OWNED_ROOM = 32;
}  // namespace

void PlayerUpgrades::OnCreate() {
  VTBehaviour::OnCreate();
  _upgrades.reserve(OWNED_ROOM);
  // The provider captures a Ref instead of a bare this, so it can notice that the component has
  // gone and report nothing.
  Ref<PlayerUpgrades> self(this);
  RunSummary::AddProvider([self] {
    if (!self) return;
    Json list = Json::array();
    for (const Ref<AUpgrade>& u : self->_upgrades)
      if (u && u->settings()) list.push_back({{"name", u->settings()->Name}, {"tier", u->tier()}});
    RunSummary::SetJson("upgrades", list);
  });
}

// Dereferences upgradeSO unchecked, so callers rule out null first. Destroyed entries are skipped,
// which is why callers can use the returned index without testing the Ref again.
int PlayerUpgrades::CheckPlayerAlreadyHadIt(const UpgradeSO* upgradeSO) const {
  for (size_t i = 0; i < _upgrades.size(); ++i) {
    const AUpgrade* u = _upgrades[i].Get();
    if (u && u->settings() && u->settings()->Name == upgradeSO->Name) return static_cast<int>(i);
  }
  return -1;
}

void PlayerUpgrades::AddUpgrades(const UpgradeSO* upgradeSO) {
  if (!upgradeSO) return;
  if (int owned = CheckPlayerAlreadyHadIt(upgradeSO); owned >= 0) {
    _upgrades[static_cast<size_t>(owned)]->Upgrade();
    _onUpgradeAdded.Invoke(upgradeSO);
    return;
  }
  if (!upgradeSO->upgradePrefab) return;
  Player* p = player();
  GameObject* go = Instantiate(*upgradeSO->upgradePrefab.value, p ? &p->transform() : &transform());
  AUpgrade* upgrade = go ? go->GetComponent<AUpgrade>() : nullptr;
  if (!upgrade) {
    Log::Error("PlayerUpgrades: " + upgradeSO->upgradePrefab->path() + " made no upgrade");
    return;
  }
  // Stored before Init and before the event, so listeners already find the new upgrade in the
  // list.
  _upgrades.push_back(upgrade);
  upgrade->Init(upgradeSO);
  _onUpgradeAdded.Invoke(upgradeSO);
}

int PlayerUpgrades::GetTierUpgrade(const UpgradeSO* upgradeSO) const {
  if (!upgradeSO) return 0;
  int owned = CheckPlayerAlreadyHadIt(upgradeSO);
  return owned < 0 ? 0 : _upgrades[static_cast<size_t>(owned)]->tier();
}

void PlayerUpgrades::RefreshAll() {
  for (const Ref<AUpgrade>& u : _upgrades)
    if (u) u->RefreshUpgrade();
}

void PlayerUpgrades::RemoveAllUpgrades() {
  // The decrement sits in the condition so the unsigned index stops cleanly: three entries visit
  // 2, 1, 0, and an empty list visits none.
  for (size_t i = _upgrades.size(); i-- > 0;)
    if (AUpgrade* u = _upgrades[i].Get()) Destroy(&u->gameObject());
  _upgrades.clear();
}
