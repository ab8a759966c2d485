/*
 * Checks the planet pool as it loads, then places, tracks and replaces planets around the player.
 * OnUpdate counts down to CheckRangePlanets, which hands far planets to ReplacePlanet; that spawns
 * as many as SpawnCountFor allows. SpawnPlanet looks for a free ring position, then a weighted
 * draw picks the template. The spawn code does not list the new planet: it enters
 * `_currentPlanets` through RegisterPlanet. `_planetLayers` is derived from `planets`, so the two
 * must change together.
 */
#include "planets/PlanetManager.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "planets/APlanet.h"
#include "player/Cam.h"
#include "player/Player.h"
#include "runtime/camera/Camera.h"
#include "runtime/core/Log.h"
#include "runtime/core/Random.h"
#include "runtime/core/RunSummary.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Template.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Physics.h"

REGISTER_COMPONENT(PlanetManager, 0);

// ---- Loading: the pool is checked as it is read --------------------------------------------

void FieldTraits<PlanetGen>::Load(const Json& j, PlanetGen& v, LoadContext& ctx) {
  LoadFields(v, j, ctx);
  LoadContext::Scope s(ctx, "planet");
  // A fresh entry: a template instance that overrides the pool gives whole entries too.
  if (!v.planet) ctx.Fail("a value: this field is required");
  // From here on the code relies on Fail not returning: without a planet this line would
  // dereference null.
  GameObject& root = v.planet->root();
  if (!root.GetComponent<APlanet>())
    ctx.Fail("a template whose root carries a planet component; " + v.planet->path() + " has none");
  Collider* reach = root.GetComponent<Collider>();
  if (!reach || !reach->isTrigger)
    ctx.Fail("a planet template with a trigger collider on its root (its reach zone); " +
             v.planet->path() + " has none");
}

void FieldTraits<std::vector<PlanetGen>>::Load(const Json& j, std::vector<PlanetGen>& v,
                                               LoadContext& ctx) {
  if (!j.is_array() || j.empty()) ctx.Fail("a non-empty list of planets with their weights", j);
  // Emptied before resizing, so that each entry loads into a default one and keeps nothing of an
  // earlier pool.
  v.clear();
  v.resize(j.size());
  double total = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    LoadContext::Scope s(ctx, std::to_string(i));
    FieldTraits<PlanetGen>::Load(j[i], v[i], ctx);
    total += v[i].weight;
  }
  // Written as a negated test so that a NaN total is refused too.
  if (!(total > 0)) ctx.Fail("planet weights that add up to more than 0");
}

// ---- Lifecycle -------------------------------------------------------------------------------

void PlanetManager::Describe(Fields& f) {
  f.Required("planets", planets);
  f.Range("timerUpdateRange", timerUpdateRange, 0, 3600);
  f.Range("rangePlanetDisapear", rangePlanetDisapear, 1, 1e6);
  f.Range("minPlanets", minPlanets, 0, 1000);
  f("_isShowingGizmos", _isShowingGizmos);
}

void PlanetManager::OnCreate() {
  VTBehaviour::OnCreate();
  if (Game* g = game()) g->onStateChange().Add(this, &PlanetManager::OnGameStateChanged);
  if (!(TotalWeight() > 0))
    Log::Error("PlanetManager: the planet pool is empty; no planet appears");
  FindPlanetLayers();
  Ref<PlanetManager> self(this);
  // The provider holds a Ref instead of a bare `this`, so it adds nothing once the manager is
  // gone.
  RunSummary::AddProvider([self] {
    if (self) RunSummary::SetJson("planetsUsed", self->planetsUsed());
  });
}

void PlanetManager::FindPlanetLayers() {
  // The clearance query looks at the planets' own layers only, so that a crowd of other
  // colliders (pickups, shots) cannot fill its few slots and hide a planet.
  LayerMask layers{0};
  // Each layer number becomes one bit: a template on layer 8 adds 256 to the mask.
  for (const PlanetGen& gen : planets)
    if (gen.planet) layers.value |= 1u << gen.planet->root().layer;
  // An empty mask would match no collider and every spot would seem clear, so without templates
  // all layers are searched.
  _planetLayers = layers.value ? layers : LayerMask{0xFFFFFFFFu};
}

// Copies the pool, so the caller's list need not outlive the call. The layers are worked out again
// because the clearance query would otherwise miss new planets on a layer the old pool did not
// use.
void PlanetManager::UsePool(const std::vector<PlanetGen>& pool) {
  planets = pool;
  FindPlanetLayers();
}

void PlanetManager::OnUpdate() {
  _timer -= Time::deltaTime();
  if (_timer > 0) return;
  // Set to the full interval whatever the overshoot, so a long frame causes one check, not
  // several.
  _timer = timerUpdateRange;
  CheckRangePlanets();
}

void PlanetManager::RegisterPlanet(APlanet* planet) {
  if (!planet) return;
  if (std::find(_currentPlanets.begin(), _currentPlanets.end(), Ref<APlanet>(planet)) !=
      _currentPlanets.end())
    return;
  _currentPlanets.emplace_back(planet);
}

void PlanetManager::UnregisterPlanet(APlanet* planet) {
  auto it = std::find(_currentPlanets.begin(), _currentPlanets.end(), Ref<APlanet>(planet));
  if (!planet || it == _currentPlanets.end()) return;
  // Unlisted before the destruction, so a repeated call for the same planet finds nothing and
  // stops.
  _currentPlanets.erase(it);
  Destroy(&planet->gameObject());
}

// ---- The field -------------------------------------------------------------------------------

void PlanetManager::OnGameStateChanged(Game::States newState) {
  if (newState != Game::States::Playing) return;
  // Reset ahead of the early return, so a run that starts with enough planets still counts from
  // zero.
  _planetsUsed = 0;
  int c = static_cast<int>(_currentPlanets.size());
  // With minPlanets 6, h is 3: one listed planet brings 3 spawns, three bring 1, and four or more
  // bring none.
  int h = minPlanets / 2;
  if (c > h) return;
  for (int i = 0; i < h - c + 1; ++i) SpawnPlanet();
}

void PlanetManager::CheckRangePlanets() {
  Player* p = player();
  if (!p) return;
  // Planets appended by a replacement lie beyond the index and wait for the next pass.
  for (int i = static_cast<int>(_currentPlanets.size()) - 1; i >= 0; --i) {
    Vec3 ahead = p->transform().position() + p->transform().forward() * RANGE_AHEAD;
    APlanet* planet = _currentPlanets[i].Get();
    if (!planet) {
      _currentPlanets.erase(_currentPlanets.begin() + i);  // gone without unregistering
      continue;
    }
    if (glm::distance(planet->transform().position(), ahead) > rangePlanetDisapear)
      ReplacePlanet(i);
  }
}

// Takes the number left after a removal. With minPlanets 6, up to 5 left gives two new planets, 6
// or 7 gives one or two, 8 gives one or none, and 9 or more gives none. The field so grows when
// short and shrinks when overfull.
int PlanetManager::SpawnCountFor(int n) const {
  int m = minPlanets;
  if (n < m) return 2;
  if (n == m) return Random::Range(0, 3) == 0 ? 2 : 1;
  if (n == m + 1) return Random::Range(0, 5) == 0 ? 2 : 1;
  if (n == m + 2) return Random::Range(0, 3) == 0 ? 1 : 0;
  return 0;
}

void PlanetManager::ReplacePlanet(int index) {
  if (index < 0 || index >= static_cast<int>(_currentPlanets.size())) return;
  if (APlanet* planet = _currentPlanets[index].Get()) Destroy(&planet->gameObject());
  _currentPlanets.erase(_currentPlanets.begin() + index);
  // Counted after the erase, since SpawnCountFor expects the planets left without the removed one.
  int spawns = SpawnCountFor(static_cast<int>(_currentPlanets.size()));
  for (int i = 0; i < spawns; ++i) SpawnPlanet();
}

void PlanetManager::SpawnPlanet() {
  Player* p = player();
  if (!p) return;
  float r = rangePlanetDisapear;
  auto centre = [&] { return p->transform().position() + p->transform().forward() * SPAWN_AHEAD; };
  // With a range of 200 the ring radius is 120 and the scatter 80, so first candidates lie 40 to
  // 200 units from the centre.
  Vec3 candidate = GetRandomPositionInTorus(centre(), RING_RADIUS * r, RING_WALL * r);
  // Wider and wider rings; the first retry uses the same radii again.
  for (int i = 0; i < RETRIES && !PositionPlanetIsPossible(candidate); ++i) {
    float widen = static_cast<float>(i) * RING_WIDENING;
    candidate =
        GetRandomPositionInTorus(centre(), (RING_RADIUS + widen) * r, (RING_WALL + widen) * r);
  }
  // When the retries run out, the last candidate is used untested: a crowded field yields a badly
  // placed planet rather than none.
  GetRandomPlanet(candidate);
}

bool PlanetManager::IsPlanetCollider(const Collider* c) const {
  if (!c) return false;
  const GameObject& go = c->gameObject();
  // A planet already on its way out does not hold its place.
  return !go.destroyMarked() && go.GetComponent<APlanet>() != nullptr;
}

bool PlanetManager::OutsideEnlargedView(const Vec3& position) const {
  Cam* c = cam();
  Camera* view = c ? c->vtCamera.Get() : nullptr;
  // Without a camera there is no view to keep clear of, so any position passes.
  if (!view) return true;
  return IsOutsideView(view->WorldToViewportPoint(position));
}

bool PlanetManager::IsOutsideView(const Vec3& v) {
  // Depth counts by itself because a point behind the camera can still project to x and y within
  // the screen. An x of 1.1 is off screen but inside the margin, so it is not outside yet.
  return v.z <= 0 || v.x <= VIEW_MIN_X || v.x >= VIEW_MAX_X || v.y <= VIEW_MIN_Y ||
         v.y >= VIEW_MAX_Y;
}

bool PlanetManager::PositionPlanetIsPossible(const Vec3& position) {
  // Triggers are included because a planet's reach zone is one; the query would otherwise overlook
  // it.
  int n = Physics::OverlapSphere(position, CLEARANCE, _collidersPlanets.data(), CLEARANCE_SLOTS,
                                 _planetLayers, QueryTriggerInteraction::Collide);
  for (int i = 0; i < n; ++i)
    if (IsPlanetCollider(_collidersPlanets[i])) return false;
  return OutsideEnlargedView(position);
}

float PlanetManager::TotalWeight() const {
  float total = 0;
  for (const PlanetGen& gen : planets) total += gen.weight;
  return total;
}

const PlanetGen* PlanetManager::PickPlanet(float r) const {
  if (planets.empty()) return nullptr;
  // With weights 3 and 1, a draw of 3.5 leaves 0.5 after the first entry and -0.5 after the
  // second, so the second is picked.
  for (const PlanetGen& gen : planets) {
    r -= gen.weight;
    if (r <= 0) return &gen;
  }
  // Rounding left a sliver of the draw after the last entry.
  return &planets.front();
}

APlanet* PlanetManager::GetRandomPlanet(const Vec3& position) {
  const PlanetGen* gen = PickPlanet(Random::Range(0.0f, TotalWeight()));
  if (!gen || !gen->planet) return nullptr;
  // Made in place, so the physics queries of the next spawns already see it where it stands.
  Quat rotation = gen->planet->root().transform().localRotation();
  GameObject* go = Instantiate(*gen->planet, position, rotation, &transform());
  return go->GetComponent<APlanet>();
}

Vec3 PlanetManager::GetRandomPositionInTorus(const Vec3& offset, float ringRadius,
                                             float wallRadius) {
  float a = Random::value() * ANGLE_FACTOR;
  Vec2 d = Random::insideUnitCircle();
  // The disc's second axis goes to z and the height stays that of `offset`, so the scatter is
  // purely horizontal.
  return {offset.x + std::sin(a) * ringRadius + d.x * wallRadius, offset.y,
          offset.z + std::cos(a) * ringRadius + d.y * wallRadius};
}
