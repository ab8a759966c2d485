#include "stress/StressDriver.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "combat/DamageHandler.h"
#include "combat/Detector.h"
#include "combat/Effect.h"
#include "combat/EffectComponent.h"
#include "combat/Entity.h"
#include "combat/StatsManager.h"
#include "combat/Turret.h"
#include "enemies/EnnemiesManager.h"
#include "enemies/WavesManager.h"
#include "foundation/TimerManager.h"
#include "game/Game.h"
#include "loot/ItemSO.h"
#include "loot/ItemSpawner.h"
#include "loot/PickupSpin.h"
#include "planets/APlanet.h"
#include "planets/PlanetManager.h"
#include "player/Cam.h"
#include "player/Player.h"
#include "player/Spaceship.h"
#include "player/SpaceshipSO.h"
#include "runtime/core/Coroutine.h"
#include "runtime/core/Random.h"
#include "runtime/core/Scene.h"
#include "runtime/core/Template.h"
#include "runtime/core/Time.h"
#include "runtime/physics/Box2DMemory.h"
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/physics/SphereCollider.h"
#include "runtime/render/ParticleBurst.h"
#include "runtime/render/ParticleEmitter.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/ui/Image.h"
#include "ui/UpgradeUI.h"
#include "upgrades/EffectUpgrade.h"
#include "upgrades/UpgradeSO.h"
#include "upgrades/UpgradesManager.h"

REGISTER_COMPONENT(StressDriver, 0);

namespace {
constexpr int ENEMY_KINDS = 4;
// Sizes of an offer's buffer: a planet offers a few upgrades.
constexpr size_t OFFER_SIZES = 4;
// Entries of room beyond twice the count for the timers and the trigger events, and for the
// colliders (the loot lying around climbs long after the crowd first stands).
constexpr size_t WORLD_ROOM = 512;
constexpr size_t COLLIDER_ROOM = 2048;
// Sizes of Box2D's growing arrays made ready, bytes, and blocks of each: one step's solver
// takes several arrays of one size at once from the heap once they outgrow its stack.
constexpr size_t BOX2D_SMALLEST_GROWTH = 4 * 1024;
constexpr size_t BOX2D_LARGEST_GROWTH = 2 * 1024 * 1024;
constexpr size_t BOX2D_BLOCKS_EACH = 4;
// Shells kept with room for a hull's busiest children: one for the next hull exchange and one
// for the one after, while the old hull shrinks away.
constexpr size_t HULL_SHELLS = 2;
// Timers each effect on a hull runs (its ticks and its lifetime), beside the hull's own
// regeneration.
constexpr size_t TIMERS_PER_EFFECT = 2;
const std::vector<EffectUpgrade::EUpgrade> NO_TIERS;
// A last-shot time that makes any fire interval look passed.
constexpr float NEVER = -1e9f;

// Adds to `planted` the effects the catalogue's upgrades plant on other entities (a shot's
// poison); returns how many names they have.
size_t PlantedEffects(std::vector<const Template*>& planted) {
  std::vector<std::string_view> names;
  const UpgradesManager* catalogue = UpgradesManager::Instance();
  if (!catalogue) return 0;
  for (const UpgradeSO* upgrade : catalogue->upgradesSO) {
    if (!upgrade || !upgrade->upgradePrefab) continue;
    const auto* tiers = upgrade->upgradePrefab.value->root().GetComponent<EffectUpgrade>();
    for (const EffectUpgrade::EUpgrade& tier : tiers ? tiers->effectsUpgrades : NO_TIERS)
      for (const Template* effect : tier.effects) {
        const Effect* e = effect ? effect->root().GetComponent<Effect>() : nullptr;
        if (!e) continue;
        for (const Effect::Wrapper& w : e->components) {
          const auto* add = dynamic_cast<const EAdd*>(w.component.get());
          const Template* t = add ? add->effectToAdd : nullptr;
          const Effect* added = t ? t->root().GetComponent<Effect>() : nullptr;
          if (!added) continue;
          planted.push_back(t);
          if (std::find(names.begin(), names.end(), added->Name) == names.end())
            names.push_back(added->Name);
        }
      }
  }
  return names.size();
}
}  // namespace

void StressDriver::Describe(Fields& f) {
  f.Range("enemies", enemies, 0, 100000);
  f.Range("projectiles", projectiles, 0, 100000);
  f.Range("pickups", pickups, 0, 100000);
  f.Range("planets", planets, 0, 1000);
  f.Range("enemiesPerFrame", enemiesPerFrame, 0, 10000);
  f.Range("shotsPerFrame", shotsPerFrame, 0, 10000);
  f.Range("pickupsPerFrame", pickupsPerFrame, 0, 10000);
  f.Range("planetsPerFrame", planetsPerFrame, 0, 100);
  f.Range("killsPerSecond", killsPerSecond, 0, 10000);
  f.Range("playerHealth", playerHealth, 1, 1e30);
  f("pickupRing", pickupRing);
  f("pickupDrops", pickupDrops);
  f("shots", shots);
  f.Range("spareObjects", spareObjects, 0, 100000);
  f.Range("spareRoomyObjects", spareRoomyObjects, 0, 100000);
  f.Range("spareBodyChunks", spareBodyChunks, 0, 100000);
  f.Range("spareLootParts", spareLootParts, 0, 100000);
  f.Range("spareTurretListeners", spareTurretListeners, 0, 100000);
  f.Range("spareUpgradeCopies", spareUpgradeCopies, 0, 100);
  f.Range("spareEffectSlots", spareEffectSlots, 0, 100000);
  f.Range("spareEventListeners", spareEventListeners, 0, 100000);
  f.Range("spareEnemyCopies", spareEnemyCopies, 0, 1000);
  f.Range("sparePlanetCopies", sparePlanetCopies, 0, 1000);
  f.Range("playerHullChildren", playerHullChildren, 0, 100000);
  f.Range("spareStatMaps", spareStatMaps, 0, 100000);
  f.Range("spareImages", spareImages, 0, 100000);
  f.Range("spareRoutineFrames", spareRoutineFrames, 0, 100000);
  f("roomyShopCards", roomyShopCards);
}

void StressDriver::OnStart() {
  _field = gameObject().scene().FindObjectOfType<PlanetManager>();
}

void StressDriver::OnUpdate() {
  // Without a renderer the rig would leave out what only the eye reads: the stress frame
  // stands for a window's.
  if (Cam* rig = cam()) rig->SeeAll();
  Game* g = game();
  if (!g || g->state() != Game::States::Playing) return;
  ToughenPlayer();
  Kill(Time::deltaTime());
  const StressCensus now = Census();
  AddEnemies(std::min(enemiesPerFrame, enemies - now.enemies));
  AddShots(std::min(shotsPerFrame, projectiles - now.projectiles));
  AddPickups(std::min(pickupsPerFrame, pickups - now.pickups));
  AddPlanets(std::min(planetsPerFrame, planets - now.planets));
  // Once the crowd stands, the spare shells go on top of it (made earlier, the crowd would
  // have used them).
  if (!_sparesReady && now.enemies >= enemies && now.projectiles >= projectiles) {
    MakeSparesReady();
    _sparesReady = true;
  }
}

void StressDriver::MakeSparesReady() {
  Scene& scene = gameObject().scene();
  // The copies first: taking them apart hands their shells back, which the spares then join.
  ReserveUpgrades(static_cast<size_t>(spareUpgradeCopies));
  ReserveCrowd(static_cast<size_t>(spareEnemyCopies), static_cast<size_t>(sparePlanetCopies));
  TakeCopiesApart();
  scene.ReserveShells(static_cast<size_t>(spareObjects));
  scene.ReserveShells(static_cast<size_t>(spareRoomyObjects), ROOMY_CHILDREN);
  scene.ReserveShells(HULL_SHELLS, static_cast<size_t>(playerHullChildren));
  box2d_memory::Reserve(box2d_memory::BLOCK_CHUNK_BYTES, static_cast<size_t>(spareBodyChunks));
  ReserveLootParts(static_cast<size_t>(spareLootParts));
  Action<DamagableList*>::ReserveListeners(static_cast<size_t>(spareTurretListeners));
  Action<>::ReserveListeners(static_cast<size_t>(spareEventListeners));
  ReserveEffectSlots(static_cast<size_t>(spareEffectSlots));
  ReserveOfferLists();
  ReserveCrowdRoom();
  if (Player* p = player()) p->ReserveCarriedEffects(static_cast<size_t>(spareEffectSlots));
  if (Player* p = player(); p && p->spaceship())
    p->spaceship()->transform().ReserveChildren(static_cast<size_t>(playerHullChildren));
  if (roomyShopCards) {
    // Only storage: no card is shown, filled or set up, so no offer is drawn.
    std::vector<UpgradeUI*> cards;
    scene.FindObjectsOfType(cards, true);
    for (UpgradeUI* card : cards) card->MakeRoom();
  }
  if (StatsManager* stats = StatsManager::Instance())
    stats->ReserveMaps(static_cast<size_t>(spareStatMaps));
  Object::ReserveBlocks(sizeof(Image), static_cast<size_t>(spareImages));
  for (size_t bytes = 64; bytes <= ROUTINE_FRAME_BYTES; bytes += 64)
    Coroutine::ReserveFrames(bytes, static_cast<size_t>(spareRoutineFrames));
  ReserveWorldRoom();
}

void StressDriver::TopUpSpares() {
  Scene& scene = gameObject().scene();
  std::vector<std::pair<const Template*, int>> kinds;
  scene.ForEachInstanceKind([&](const Template& t, int live) { kinds.emplace_back(&t, live); });
  // Effects on hulls, hit sparks, numbers and blasts peak with the crowd: copies of each kind
  // taken apart leave their shells, components and lists for as many again.
  for (const auto& [t, live] : kinds) ReserveCopies(*t, static_cast<size_t>(live));
  TakeCopiesApart();
  ReserveParticleBlocks();
  scene.ReserveHookRoom();
  if (TimerManager* timers = TimerManager::Instance()) ReserveTimerBlocks(timers->timers().size());
  // Heals and hits hang their bursts under the player's hull: room for twice its busiest.
  if (Player* p = player(); p && p->spaceship())
    p->spaceship()->transform().ReserveChildren(2 * static_cast<size_t>(_hullChildrenPeak));
  scene.ReserveShells(HULL_SHELLS, 2 * static_cast<size_t>(_hullChildrenPeak));
  ReserveCrowdRoom();
  ReserveWorldRoom();
}

void StressDriver::ReserveCrowdRoom() {
  // Sized from the crowd the driver aims at (as many again as it may still grow by), since
  // the crowd of the moment may be a fraction of it.
  const size_t crowd = static_cast<size_t>(std::max(enemies, CountEnemies()));
  Action<Game::States>::ReserveListeners(crowd);
  Action<float>::ReserveListeners(crowd);
  Action<DamagableList*>::ReserveListeners(crowd + static_cast<size_t>(spareTurretListeners));
  // A hull holds one effect of each name: the names the catalogue's effects plant on others.
  std::vector<const Template*> planted;
  const size_t names = PlantedEffects(planted);
  const size_t effects = crowd * names;
  for (const Template* t : planted)
    Effect::ReserveComponentLists(t->root().GetComponent<Effect>()->components.size(), effects);
  ReserveTimerBlocks(effects * TIMERS_PER_EFFECT + crowd);
  // A wreck's parts fly in world space under its root, which then first needs its inverse
  // matrix: one block for every wreck the crowd can leave at once.
  Transform::ReserveInverses(crowd);
  Scene& scene = gameObject().scene();
  scene.ReserveDelayedDestroys(2 * scene.delayedDestroyCount() + crowd +
                               static_cast<size_t>(std::max(pickups, CountPickups())) + WORLD_ROOM);
}

void StressDriver::ReserveParticleBlocks() {
  // An emitter holds one block while its particles live, of a size its bursts and the bursts
  // fired again while they live decide. Every emitter the scene holds gets a free block of each
  // size up to the largest one held now: the bursts of a crowd's hits, deaths and heals then
  // all fire at once without the heap.
  std::vector<ParticleEmitter*> emitters;
  gameObject().scene().FindObjectsOfType(emitters, true);
  int largest = 0;
  for (const ParticleEmitter* e : emitters) {
    largest = std::max(largest, e->room());
    if (const auto* burst = dynamic_cast<const ParticleBurst*>(e))
      largest = std::max(largest, ParticleEmitter::BlockRoomFor(burst->count));
  }
  for (int room = ParticleEmitter::BlockRoomFor(1); room <= largest; room *= 2)
    ParticleEmitter::ReserveBlocks(room, emitters.size());
}

void StressDriver::ReserveTimerBlocks(size_t count) {
  // Timers made and dropped at once leave their shared blocks on the recycled free list.
  std::vector<std::shared_ptr<Timer>> made;
  made.reserve(count);
  for (size_t i = 0; i < count; ++i) made.push_back(Timer::Make());
}

void StressDriver::ReserveWorldRoom() {
  if (PhysicsWorld* world = PhysicsWorld::Current())
    world->Reserve(2 * static_cast<size_t>(world->colliderCount()) + COLLIDER_ROOM, WORLD_ROOM);
  if (TimerManager* timers = TimerManager::Instance())
    timers->Reserve(2 * timers->timers().size() + WORLD_ROOM);
  // Box2D's pair buffer, tree nodes and solver arrays grow by doubling: spare blocks of each
  // size serve the next growth, whose old block then serves the one after.
  for (size_t bytes = BOX2D_SMALLEST_GROWTH; bytes <= BOX2D_LARGEST_GROWTH; bytes *= 2)
    box2d_memory::Reserve(bytes, BOX2D_BLOCKS_EACH);
}

void StressDriver::ReserveOfferLists() {
  // A planet gone hands its offer's buffer back; the first one of each size would make the
  // list that keeps them. One buffer of each offer size, handed back now, makes those lists.
  for (size_t size = 1; size <= OFFER_SIZES; ++size) {
    std::vector<const UpgradeSO*> offer;
    offer.reserve(size);
    VectorStore<const UpgradeSO*>::Put(offer);
  }
}

void StressDriver::ReserveUpgrades(size_t copies) {
  const UpgradesManager* catalogue = UpgradesManager::Instance();
  if (!catalogue || copies == 0) return;
  for (const UpgradeSO* upgrade : catalogue->upgradesSO) {
    if (!upgrade || !upgrade->upgradePrefab) continue;
    const Template& t = *upgrade->upgradePrefab.value;
    ReserveCopies(t, copies);
    if (const auto* tiers = t.root().GetComponent<EffectUpgrade>())
      for (const EffectUpgrade::EUpgrade& tier : tiers->effectsUpgrades)
        for (const Template* effect : tier.effects)
          if (effect) ReserveCopies(*effect, copies);
  }
}

void StressDriver::ReserveCrowd(size_t enemyCopies, size_t planetCopies) {
  if (const EnnemiesManager* registry = EnnemiesManager::Instance())
    for (int kind = 0; kind < ENEMY_KINDS && enemyCopies > 0; ++kind) {
      const Template* t = registry->FindTemplate(static_cast<AEnemy::TypeEnemy>(kind));
      if (!t) continue;
      ReserveCopies(*t, enemyCopies);
      const Spaceship* hull = t->root().GetComponentInChildren<Spaceship>(true);
      if (hull && hull->settings && hull->settings->destroyedShip)
        ReserveCopies(*hull->settings->destroyedShip, enemyCopies);
    }
  if (const PlanetManager* field = _field.Get(); field && planetCopies > 0)
    for (const PlanetGen& gen : field->planets) {
      if (!gen.planet) continue;
      ReserveCopies(*gen.planet, planetCopies);
      const APlanet* planet = gen.planet->root().GetComponentInChildren<APlanet>(true);
      if (planet && planet->explosionFX) ReserveCopies(*planet->explosionFX, planetCopies);
    }
}

void StressDriver::ReserveCopies(const Template& t, size_t copies) {
  // Copies are made detached and kept until TakeCopiesApart: no creation step runs and nothing
  // sees them. Taken apart before the next kind's copies were made, they would hand that kind
  // the same lists, so the kinds' storage would not add up.
  Scene& scene = gameObject().scene();
  _copies.reserve(_copies.size() + copies);
  for (size_t i = 0; i < copies; ++i)
    _copies.push_back(scene.CloneTree(t.root(), nullptr, scene.ChildRoomOf(t)));
}

void StressDriver::TakeCopiesApart() {
  // Their objects, components and lists come back as the storage the next copies take.
  Scene& scene = gameObject().scene();
  for (GameObject* go : _copies) scene.DestroyImmediate(go);
  std::vector<GameObject*>().swap(_copies);
}

void StressDriver::ReserveEffectSlots(size_t count) {
  // Entries added and dropped again leave their nodes free for every hull's effect table; the
  // keys are short enough to take no heap of their own.
  decltype(Entity::effects) table;
  for (size_t i = 0; i < count; ++i) table.emplace(std::to_string(i), Ref<Effect>());
}

void StressDriver::ReserveLootParts(size_t count) {
  // A pickup draws two sprites (its look and a facet over it).
  Object::ReserveBlocks(sizeof(SpriteRenderer), count * 2);
  Object::ReserveBlocks(sizeof(SphereCollider), count);
  Object::ReserveBlocks(sizeof(PickupSpin), count);
}

void StressDriver::ToughenPlayer() {
  Player* p = player();
  Spaceship* ship = p ? p->spaceship() : nullptr;
  if (!ship) return;
  // A new hull (level-up exchange) comes with its own health: make it tough again.
  if (ship->maxHealth < playerHealth) ship->maxHealth = playerHealth;
  if (ship->health() < playerHealth / 2) ship->SetHealth(playerHealth);
  _hullChildrenPeak = std::max(_hullChildrenPeak, ship->transform().childCount());
}

void StressDriver::Kill(float dt) {
  EnnemiesManager* registry = EnnemiesManager::Instance();
  Player* p = player();
  Spaceship* killer = p ? p->spaceship() : nullptr;
  if (!registry || !killer) return;
  _killDebt += killsPerSecond * dt;
  const std::vector<Ref<AEnemy>>& list = registry->currentEnnemies();
  for (int tries = 0; _killDebt >= 1 && !list.empty() && tries < 8; ++tries) {
    AEnemy* enemy =
        list[static_cast<size_t>(Random::Range(0, static_cast<int>(list.size())))].Get();
    Spaceship* hull = enemy ? enemy->ship.Get() : nullptr;
    if (!hull || hull->health() <= 0) continue;
    DamageHandler::Damage(killer, hull, hull->health() * 10, Damage::Type::Normal);
    _killDebt -= 1;
  }
  _killDebt = std::min(_killDebt, 1.0f);  // no backlog while there is nothing to kill
}

void StressDriver::AddEnemies(int count) {
  EnnemiesManager* registry = EnnemiesManager::Instance();
  WavesManager* waves = WavesManager::Instance();
  if (!registry || !waves) return;
  for (int i = 0; i < count; ++i) {
    auto kind = static_cast<AEnemy::TypeEnemy>(Random::Range(0, ENEMY_KINDS));
    const Vec3 at = waves->GetRandomPointInMap();
    AEnemy* enemy = registry->SpawnEnemy(kind);
    if (!enemy) return;
    enemy->transform().SetPosition(at);
    enemy->transform().SetLocalEulerAngles(Vec3(0, Random::Range(0.0f, 360.0f), 0));
  }
}

void StressDriver::AddShots(int count) {
  EnnemiesManager* registry = EnnemiesManager::Instance();
  if (!registry || count <= 0) return;
  const std::vector<Ref<AEnemy>>& list = registry->currentEnnemies();
  if (list.empty()) return;
  // Each pick fires every gun of one enemy at once, as its own volley would.
  for (int fired = 0, tries = 0; fired < count && tries < count * 2; ++tries) {
    AEnemy* enemy =
        list[static_cast<size_t>(Random::Range(0, static_cast<int>(list.size())))].Get();
    Spaceship* ship = enemy ? enemy->ship.Get() : nullptr;
    if (!ship) continue;
    for (const Ref<Turret>& ref : ship->turrets) {
      Turret* gun = ref.Get();
      if (!gun) continue;
      gun->lastShoot = NEVER;
      gun->Shoot();
      fired += std::max(gun->bulletNb, 1);
    }
  }
}

void StressDriver::AddPickups(int count) {
  ItemSpawner* spawner = ItemSpawner::Instance();
  Player* p = player();
  if (!spawner || !p || pickupDrops.empty()) return;
  const Vec3 centre = p->transform().position();
  _oneDrop.resize(1);
  for (int i = 0; i < count; ++i) {
    const float angle = Random::Range(0.0f, 2 * mathf::PI);
    const float d = Random::Range(pickupRing.x, pickupRing.y);
    const Vec3 at = centre + Vec3(std::sin(angle) * d, 0, std::cos(angle) * d);
    _oneDrop[0] =
        pickupDrops[static_cast<size_t>(Random::Range(0, static_cast<int>(pickupDrops.size())))];
    spawner->Spawn(_oneDrop, at);
  }
}

void StressDriver::AddPlanets(int count) {
  PlanetManager* field = count > 0 ? _field.Get() : nullptr;
  for (int i = 0; field && i < count; ++i) field->SpawnPlanet();
}

StressCensus StressDriver::Census() const {
  StressCensus c;
  c.enemies = CountEnemies();
  c.projectiles = CountShots();
  c.pickups = CountPickups();
  c.planets = CountPlanets();
  c.objects = static_cast<int>(gameObject().scene().objectCount());
  if (PhysicsWorld* world = PhysicsWorld::Current()) {
    c.colliders = world->colliderCount();
    c.bodies = world->bodyCount();
    c.contacts = world->contactCount();
  }
  return c;
}

int StressDriver::CountEnemies() const {
  EnnemiesManager* registry = EnnemiesManager::Instance();
  if (!registry) return 0;
  int n = 0;
  for (const Ref<AEnemy>& e : registry->currentEnnemies()) n += e ? 1 : 0;
  return n;
}

int StressDriver::CountShots() const {
  const Scene& scene = gameObject().scene();
  int n = 0;
  for (const Template* t : shots)
    if (t) n += scene.InstanceCount(*t);
  return n;
}

int StressDriver::CountPickups() const {
  const Scene& scene = gameObject().scene();
  int n = 0;
  for (const Drop& d : pickupDrops)
    if (d.item && d.item->prefab) n += scene.InstanceCount(*d.item->prefab.value);
  return n;
}

int StressDriver::CountPlanets() const {
  const PlanetManager* field = _field.Get();
  if (!field) return 0;
  int n = 0;
  for (const Ref<APlanet>& planet : field->currentPlanets()) n += planet ? 1 : 0;
  return n;
}
