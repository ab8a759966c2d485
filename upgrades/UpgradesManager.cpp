/*
 * Builds shop offers from a per-run pool. Creation validates the rarity indices and subscribes to
 * game state changes; entering Playing copies the catalogue into the pool, so an offer asked for
 * earlier comes back empty. An offer filters the pool by family into a scratch list, moves forced
 * entries to the result, then repeats a weighted pick, removing each winner from the scratch list
 * so that it cannot win twice. The pool shrinks only when an upgrade reports that it is fully
 * raised.
 */
#include "upgrades/UpgradesManager.h"

#include <algorithm>

#include "game/Game.h"
#include "game/ResourcesManager.h"
#include "runtime/core/Assets.h"
#include "runtime/core/Random.h"
#include "runtime/core/Recycling.h"
#include "upgrades/AUpgrade.h"
#include "upgrades/RaritySO.h"

REGISTER_COMPONENT(UpgradesManager, 0);

void UpgradesManager::Describe(Fields& f) {
  f.Required("upgradesSO", upgradesSO);
  f("forcedUpgrade", forcedUpgrade);
}

void UpgradesManager::OnCreate() {
  Singleton<UpgradesManager>::OnCreate();
  CheckRarities();
  if (Game* g = game())
    g->onStateChange().Add(this,
                           [this](Game::States s) { OnGameStateChanged(static_cast<int>(s)); });
}

void UpgradesManager::CheckRarities() const {
  const ResourcesManager* resources = resourcesManager();
  if (!resources) return;
  const size_t count = resources->rarities.size();
  auto check = [count](const UpgradeSO* u) {
    // Null entries pass, as RefillPool drops them later. With an empty rarity list every real
    // entry fails, and the message then says the list holds none.
    if (!u || (u->rarity >= 0 && static_cast<size_t>(u->rarity) < count)) return;
    std::string range =
        count == 0 ? "holds none"
                   : "holds " + std::to_string(count) + ": 0 to " + std::to_string(count - 1);
    throw AssetError(Assets::FileOf(u->path).string() +
                     ": at /rarity: expected an index into the rarity list (ResourcesManager." +
                     "rarities " + range + "), found " + std::to_string(u->rarity));
  };
  for (const UpgradeSO* u : upgradesSO) check(u);
  for (const UpgradeSO* u : forcedUpgrade) check(u);
}

void UpgradesManager::OnGameStateChanged(int state) {
  if (state == static_cast<int>(Game::States::Playing)) RefillPool();
}

void UpgradesManager::RefillPool() {
  _possibleUpgrades.clear();
  // Leaving nulls out here is what lets the offer, IsForced and the removal code dereference pool
  // entries without checks.
  for (const UpgradeSO* u : upgradesSO)
    if (u) _possibleUpgrades.push_back(u);
  // The first shop opening of a run then finds room for its candidates.
  _candidates.reserve(_possibleUpgrades.size());
}

bool UpgradesManager::IsForced(const UpgradeSO* upgrade) const {
  for (const UpgradeSO* f : forcedUpgrade)
    if (f && f->Name == upgrade->Name) return true;
  return false;
}

std::vector<const UpgradeSO*> UpgradesManager::GetRandomUpgrades(UpgradeSO::UpgradeType typeUpgrade,
                                                                 int number) {
  return GetRandomUpgrades(typeUpgrade, number, [](int total) { return Random::Range(0, total); });
}

// The scratch list is a member, so `draw` must not ask this manager for another offer: that would
// rewrite the candidates in the middle of the loop.
std::vector<const UpgradeSO*> UpgradesManager::GetRandomUpgrades(UpgradeSO::UpgradeType typeUpgrade,
                                                                 int number, const Draw& draw) {
  // The candidates live in a list kept between offers, so a planet visit takes no heap for them.
  std::vector<const UpgradeSO*>& candidates = _candidates;
  candidates.clear();
  candidates.reserve(_possibleUpgrades.size());
  for (const UpgradeSO* u : _possibleUpgrades)
    if (u->typeUpgrade == typeUpgrade) candidates.push_back(u);

  // Forced phase: forced candidates move to the result in candidate order.
  // The offer's buffer comes from those planets gone have handed back.
  std::vector<const UpgradeSO*> result;
  // A negative number is raised to 0 before the cast, which would otherwise turn it into a huge
  // size.
  VectorStore<const UpgradeSO*>::Fit(result, static_cast<size_t>(std::max(number, 0)));
  // The index advances only when nothing is taken, because erasing shifts the next candidate into
  // the current slot.
  for (size_t i = 0; i < candidates.size() && static_cast<int>(result.size()) < number;) {
    if (IsForced(candidates[i])) {
      result.push_back(candidates[i]);
      candidates.erase(candidates.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }

  // Random phase: a fixed number of repetitions, even when one adds nothing.
  const int draws = number - static_cast<int>(result.size());
  for (int k = 0; k < draws; ++k) {
    // Recomputed on each pass, since the previous winner's weight has left the list.
    const int total = CalculateWeight(candidates);
    // With a total of 0 there is no valid range to draw from, so r stays 0 and the first remaining
    // candidate is taken.
    const int r = total > 0 ? draw(total) : 0;
    const int chosen = ChooseCandidate(candidates, r);
    // For a draw within range, -1 means the candidates have run out.
    if (chosen < 0) continue;
    result.push_back(candidates[static_cast<size_t>(chosen)]);
    candidates.erase(candidates.begin() + chosen);
  }
  return result;
}

// With weights 3, 2 and 5 the total is 10: r from 0 to 3 picks the first, 4 and 5 the second, 6 to
// 9 the third.
int UpgradesManager::ChooseCandidate(const std::vector<const UpgradeSO*>& candidates, int r) {
  for (size_t i = 0; i < candidates.size(); ++i) {
    const RaritySO* rarity = RarityOf(candidates[i]);
    r -= rarity ? rarity->weight : 0;
    if (r <= 0) return static_cast<int>(i);
  }
  return -1;
}

// An upgrade without a rarity counts as 0 here and in ChooseCandidate; the two must agree, or
// draws could run past the last candidate.
int UpgradesManager::CalculateWeight(const std::vector<const UpgradeSO*>& upgrades) {
  int total = 0;
  for (const UpgradeSO* u : upgrades)
    if (const RaritySO* rarity = RarityOf(u)) total += rarity->weight;
  return total;
}

const RaritySO* UpgradesManager::RarityOf(const UpgradeSO* upgrade) {
  const ResourcesManager* resources = resourcesManager();
  if (!upgrade || !resources || upgrade->rarity < 0 ||
      static_cast<size_t>(upgrade->rarity) >= resources->rarities.size())
    return nullptr;
  return resources->rarities[static_cast<size_t>(upgrade->rarity)];
}

// Matching by Name also removes a different asset that shares it. The search stops after one
// removal, so a later entry of the same Name stays in the pool.
void UpgradesManager::UpgradeIsFullyUpgraded(AUpgrade* upgrade) {
  const UpgradeSO* settings = upgrade ? upgrade->settings() : nullptr;
  if (!settings) return;
  for (size_t i = 0; i < _possibleUpgrades.size(); ++i) {
    if (_possibleUpgrades[i]->Name != settings->Name) continue;
    _possibleUpgrades.erase(_possibleUpgrades.begin() + static_cast<long>(i));
    return;
  }
}
