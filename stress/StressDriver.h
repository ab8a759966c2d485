// StressDriver: keeps the real game at a stress load while it plays — the player's hull made
// too tough to die, and the populations topped up each frame to their targets: enemies on the
// waves' spawn ring, shots fired from the enemies' own turrets, pickups scattered by the item
// spawner around the ship, planets placed by the planet field. Everything else (the waves'
// trickle, the fight, deaths, loot, pulls, effects) runs as in any game; the driver only adds
// what is missing, at most a few of each a frame, so the load builds up over the first seconds.
// `--stress` and the stress benchmark put it in the scene (assets/Prefabs/Stress.json).
#pragma once

#include <vector>

#include "foundation/VTBehaviour.h"
#include "loot/Droptable.h"
#include "runtime/core/Fields.h"

class PlanetManager;
class Spaceship;
class Template;

/// What is alive now.
struct StressCensus {
  int enemies = 0;
  /// Shots of the templates the driver counts (StressDriver::shots).
  int projectiles = 0;
  /// Pickups of the kinds the driver scatters (lying, sliding or pulled).
  int pickups = 0;
  int planets = 0;
  /// Objects in the scene, colliders and Box2D bodies in the physics world.
  int objects = 0;
  int colliders = 0;
  int bodies = 0;
  /// Box2D contacts: pairs of overlapping boxes.
  int contacts = 0;
};

class StressDriver : public VTBehaviour {
  COMPONENT(StressDriver)

 public:
  /// Targets: live enemies, shots in flight, pickups and planets.
  int enemies = 1000;
  int projectiles = 5000;
  int pickups = 500;
  int planets = 20;
  /// Most enemies, shots, pickups and planets added in one frame.
  int enemiesPerFrame = 40;
  int shotsPerFrame = 150;
  int pickupsPerFrame = 20;
  int planetsPerFrame = 2;
  /// Enemies the player's hull destroys each second through the damage path (as its shots
  /// would), so deaths, wrecks, loot and replacements keep coming.
  float killsPerSecond = 5;
  /// Health the player's hull is kept at (refilled when below half).
  float playerHealth = 1e9f;
  /// Pickups appear between these distances from the ship, world units.
  Vec2 pickupRing{6, 60};
  /// The kinds scattered, one pickup per entry drawn (amountRange [0, 0]).
  std::vector<Drop> pickupDrops;
  /// Shot templates counted as projectiles in flight.
  std::vector<const Template*> shots;
  /// Object shells made ready, once the populations are first reached, beyond what they use:
  /// their ups and downs (and the loot the bot leaves lying) are served by recycled storage.
  int spareObjects = 0;
  /// Beyond them, shells with room for ROOMY_CHILDREN children: wrecks, and hulls with the effects
  /// hung under them, need them; their numbers wander with the kinds the waves draw.
  int spareRoomyObjects = 0;
  static constexpr size_t ROOMY_CHILDREN = 16;
  /// Storage chunks of the physics world made ready at the same time: new bodies, fixtures and
  /// contacts (loot lying, a crowd closing up) then take no fresh chunk from the heap.
  int spareBodyChunks = 0;
  /// Free storage for at least this many of each part a pickup is made of (its sprites, collider
  /// and spin), made ready at the same time: the loot lying around climbs to new peaks long
  /// after the crowd first stands.
  int spareLootParts = 0;
  /// Free listener nodes made ready at the same time for turrets listening to their hull's
  /// detector: a crowd whose kinds carry more guns than before takes no heap for them.
  int spareTurretListeners = 0;
  /// Copies of every catalogue upgrade and of each effect it applies, made and taken apart at
  /// the same time (no creation step runs, nothing is drawn): a purchase's copy then takes
  /// the storage they left, as bought upgrades stay for the run and each is a new peak.
  int spareUpgradeCopies = 0;
  /// Free slots in the effect tables of hulls, and free nodes for listeners of events (an
  /// applied effect listening to its trigger), made ready at the same time.
  int spareEffectSlots = 0;
  int spareEventListeners = 0;
  /// Copies made and taken apart at the same time of each enemy kind with its wreck, and of
  /// each planet with its blast: the crowd's kinds wander, and each new peak of one would
  /// otherwise take the heap for its lists (shapes' points, parts, curves).
  int spareEnemyCopies = 0;
  int sparePlanetCopies = 0;
  /// Children the player's hull has room for once the spares are ready, and the room of the
  /// shells kept for the hulls after it (their lists take one's room as they fill): the bursts
  /// of heals and hits hung under a hull pile up past any earlier count.
  int playerHullChildren = 0;
  /// Stat maps made ready at the same time beyond those in use: each new hull takes one.
  int spareStatMaps = 0;
  /// Free storage made ready at the same time for this many UI images (hulls' bars), and for
  /// this many routine frames of each size up to ROUTINE_FRAME_BYTES (a shot's delayed call).
  int spareImages = 0;
  int spareRoutineFrames = 0;
  static constexpr size_t ROUTINE_FRAME_BYTES = 512;
  /// Whether the shop's cards (built but perhaps never shown) get room for their texts then.
  bool roomyShopCards = true;

  void Describe(Fields& f) override;
  /// Finds the planet field.
  void OnStart() override;
  /// Tops up the populations while the game plays; the first time they stand, makes the spare
  /// shells ready.
  void OnUpdate() override;

  /// Counts what is alive now. Allocates nothing.
  StressCensus Census() const;
  /// Readies storage for as much again as the scene holds now, for a measurement that starts
  /// long after the crowd first stood (its later peaks outgrow the first spares): copies of
  /// every kind alive made and taken apart, free particle blocks of each size in use, free
  /// timer blocks, room for the player's hull's children and the world's lists. Draws nothing
  /// from the game's generators; call it between frames.
  void TopUpSpares();

 private:
  void MakeSparesReady();
  /// Room in the physics world's and the timers' lists for twice what they hold and more, and
  /// free blocks of every size Box2D's growing arrays ask for next.
  void ReserveWorldRoom();
  void ReserveLootParts(size_t count);
  /// Room for the crowd the driver aims at, not only the crowd of the moment: listener nodes
  /// for every enemy's events, the component lists and timers of the effects the catalogue can
  /// plant on every hull, and the scene's list of delayed destructions.
  void ReserveCrowdRoom();
  void ReserveParticleBlocks();
  static void ReserveTimerBlocks(size_t count);
  void ReserveUpgrades(size_t copies);
  void ReserveCrowd(size_t enemyCopies, size_t planetCopies);
  /// Makes `copies` detached copies of `t`, kept until TakeCopiesApart.
  void ReserveCopies(const Template& t, size_t copies);
  void TakeCopiesApart();
  static void ReserveEffectSlots(size_t count);
  static void ReserveOfferLists();
  void ToughenPlayer();
  void AddEnemies(int count);
  void AddShots(int count);
  void AddPickups(int count);
  void AddPlanets(int count);
  void Kill(float dt);
  int CountEnemies() const;
  int CountPlanets() const;
  int CountPickups() const;
  int CountShots() const;

  Ref<PlanetManager> _field;
  bool _sparesReady = false;
  int _hullChildrenPeak = 0;         // most children the player's hull has held at once
  float _killDebt = 0;               // kills owed, carried from frame to frame
  std::vector<Drop> _oneDrop;        // the one drop handed to the spawner, reused
  std::vector<GameObject*> _copies;  // detached copies made for their storage
};
