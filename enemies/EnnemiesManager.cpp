/*
 * Spawns enemies by kind and keeps the list of those in play. SpawnEnemy does not list what it
 * creates: the enemy registers itself when it starts, and leaves through EnemyIsDead or
 * EnemyOutOfRange. After the first the enemy destroys itself; the second destroys it here and asks
 * the waves for a replacement.
 */
#include "enemies/EnnemiesManager.h"

#include <string>

#include "combat/StatsManager.h"
#include "enemies/WavesManager.h"
#include "player/Spaceship.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Template.h"

REGISTER_COMPONENT(EnnemiesManager, 0);

void EnnemiesManager::Describe(Fields& f) {
  f.Required("ennemiesShips", ennemiesShips);
}

const Template* EnnemiesManager::FindTemplate(AEnemy::TypeEnemy typeEnemy) const {
  // Null entries and templates without an AEnemy on their root are passed over; the first match
  // wins.
  for (const Template* t : ennemiesShips) {
    const AEnemy* e = t ? t->root().GetComponent<AEnemy>() : nullptr;
    if (e && e->typeEnemy == typeEnemy) return t;
  }
  return nullptr;
}

AEnemy* EnnemiesManager::SpawnEnemy(AEnemy::TypeEnemy typeEnemy) {
  const Template* t = FindTemplate(typeEnemy);
  if (!t) {
    Log::Error("EnnemiesManager: no template of enemy kind " +
               std::to_string(static_cast<int>(typeEnemy)) + "; nothing spawned");
    return nullptr;
  }
  const Transform& pose = t->root().transform();
  GameObject* go = Instantiate(*t, pose.position(), pose.rotation());
  AEnemy* enemy = go->GetComponent<AEnemy>();
  WavesManager* waves = WavesManager::Instance();
  StatsManager* stats = StatsManager::Instance();
  // Without a waves manager the stats are scaled as for wave 1.
  if (enemy && enemy->ship && stats)
    stats->SetBaseStats(*enemy->ship.Get(), typeEnemy, waves ? waves->currentWave : 1);
  return enemy;
}

void EnnemiesManager::RegisterEnnemies(AEnemy* enemy) {
  // Enemies removed at the return home never report; their entries only read as none.
  std::erase_if(_currentEnnemies, [](const Ref<AEnemy>& e) { return !e; });
  for (const Ref<AEnemy>& e : _currentEnnemies)
    if (e == enemy) return;
  _currentEnnemies.emplace_back(enemy);
}

void EnnemiesManager::Forget(AEnemy* enemy) {
  // Stopping at the first match is enough, as RegisterEnnemies never lists an enemy twice; the
  // erase also invalidates the iterator.
  for (auto it = _currentEnnemies.begin(); it != _currentEnnemies.end(); ++it)
    if (*it == enemy) {
      _currentEnnemies.erase(it);
      return;
    }
}

void EnnemiesManager::EnemyIsDead(AEnemy* enemy) {
  Forget(enemy);
}

void EnnemiesManager::EnemyOutOfRange(AEnemy* enemy) {
  Forget(enemy);
  if (enemy) Destroy(&enemy->gameObject());
  if (WavesManager* waves = WavesManager::Instance()) waves->NeedSpawnEnemy();
}
