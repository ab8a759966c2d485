// WavesManager: when and where enemies appear. A run is a sequence of waves on a fixed clock —
// the first when play starts, then one every timeBeforeTwoWaves seconds. Each wave adds its
// enemies to a pool of pending ones, and once a second a small, slightly random number of them
// is spawned on a ring around the player, so a wave trickles in over about thirty seconds. Past
// the authored list, waves repeat randomly chosen earlier ones: a run never runs out of waves.
#pragma once

#include <memory>
#include <vector>

#include "enemies/AEnemy.h"
#include "foundation/Action.h"
#include "foundation/Singleton.h"
#include "game/Game.h"
#include "runtime/core/Fields.h"

/// How many enemies of one kind.
struct EnemyStack {
  AEnemy::TypeEnemy typeEnemy = AEnemy::TypeEnemy::A;
  int count = 0;
  /// Serialised: typeEnemy, count.
  void Describe(Fields& f);
};

/// The content of one wave. Copies share the stack array.
struct WavesEvent {
  std::shared_ptr<std::vector<EnemyStack>> ennemies = std::make_shared<std::vector<EnemyStack>>();
  /// Serialised: ennemies.
  void Describe(Fields& f);
};

class WavesManager : public Singleton<WavesManager> {
  COMPONENT(WavesManager)

 public:
  /// The constant a wave's size is divided by to give its spawn rate per second.
  static constexpr float TRICKLE_SECONDS = 30;

  /// False: entering play starts no waves.
  bool ActivateWaves = true;
  /// x: scatter radius, y: ring radius of the spawn ring around the player.
  Vec2 radiusTorus{8, 60};
  std::vector<WavesEvent> wavesEvents;
  /// Seconds of game time between the starts of two waves.
  float timeBeforeTwoWaves = 30;
  /// Raised at each wave start with that wave's entry.
  Action<WavesEvent> onWavesEvent;
  /// Number of the current wave (1 for the first), 0 before the first.
  int currentWave = 0;

  /// Serialised: ActivateWaves, radiusTorus, wavesEvents, timeBeforeTwoWaves.
  void Describe(Fields& f) override;
  /// Rejects waves that list a kind without an enemy template or a stat table.
  void OnCreate() override;
  /// Listens to its own wave event and to the game state.
  void OnStart() override;
  /// Runs the wave clock and the once-a-second trickle.
  void OnUpdate() override;

  /// Starts the clock and begins the next wave.
  void StartTimerGlobal();
  /// Stops and clears the schedule; the wave list (with repeats appended) stays.
  void ResetAll();
  /// A spawn position on the ring around the player.
  Vec3 GetRandomPointInMap() const;
  /// A replacement for an enemy that strayed: one of a random pending kind, if any is pending
  /// (the pool is not lowered).
  void NeedSpawnEnemy();
  /// A point on the ring of `ringRadius` around `offset`, scattered within `wallRadius` by a
  /// point drawn uniformly in the unit disc (the angle drawn first).
  static Vec3 GetRandomPositionInTorus(const Vec3& offset, float ringRadius, float wallRadius);

  /// Replaces the wave list with `waves` (a map's own list), after checking every kind as the
  /// authored list is checked; `owner` and `field` name the list in the error. Throws AssetError.
  void UseWaves(const std::vector<WavesEvent>& waves, const Component& owner, const char* field);
  /// Game seconds since the waves started (0 while stopped).
  float elapsed() const { return _globalTimer; }
  /// Waves lived through: whole timeBeforeTwoWaves spans since the first wave began.
  int wavesSurvived() const;

  /// Pending enemies of all waves so far.
  const std::vector<EnemyStack>& pending() const { return _curEnnemiesToSpawn; }
  float ratioEnemyTimer() const { return _ratioEnemyTimer; }
  bool timerStarted() const { return _timerStarted; }

 private:
  void OnStateChanged(Game::States state);
  void NextEvent();
  void PassiveSpawn();
  void SpawnEnemy(AEnemy::TypeEnemy kind, int count);
  void ReportWaveToAnalytics();
  void ReserveSpawnRoom();
  void Validate(const std::vector<WavesEvent>& waves, const Component& owner,
                const char* field) const;

  float _globalTimer = 0;
  bool _timerStarted = false;
  float _secondTimer = 0;
  std::vector<EnemyStack> _curEnnemiesToSpawn;
  float _ratioEnemyTimer = 0;
};
