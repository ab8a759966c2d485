// EnnemiesManager: makes enemies of a kind from their templates, gives them their kind's base
// stats for the current wave, and keeps the list of enemies alive. The wave scheduler asks it
// for enemies; enemies register themselves and report their death or straying.
#pragma once

#include <vector>

#include "enemies/AEnemy.h"
#include "foundation/Singleton.h"
#include "runtime/core/Fields.h"

class Template;

class EnnemiesManager : public Singleton<EnnemiesManager> {
  COMPONENT(EnnemiesManager)

 public:
  /// Enemy templates (roots carry an AEnemy); the first of each kind is the one used.
  std::vector<const Template*> ennemiesShips;

  /// Serialised: ennemiesShips.
  void Describe(Fields& f) override;

  /// A new enemy of `typeEnemy` at its template's pose, with its base stats scaled for the
  /// current wave; null (logged) when no template has that kind.
  AEnemy* SpawnEnemy(AEnemy::TypeEnemy typeEnemy);
  /// The first template of `typeEnemy`, or null.
  const Template* FindTemplate(AEnemy::TypeEnemy typeEnemy) const;
  /// Adds `enemy` to the live list unless it is there.
  void RegisterEnnemies(AEnemy* enemy);
  /// Removes `enemy` from the live list (it removes its own object).
  void EnemyIsDead(AEnemy* enemy);
  /// Removes `enemy` from the list and the scene, and asks the waves for a replacement.
  void EnemyOutOfRange(AEnemy* enemy);

  /// Live enemies in order of registration; removed ones read as none.
  const std::vector<Ref<AEnemy>>& currentEnnemies() const { return _currentEnnemies; }

 private:
  void Forget(AEnemy* enemy);
  std::vector<Ref<AEnemy>> _currentEnnemies;
};
