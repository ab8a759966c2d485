#include "combat/ShotFlights.h"

#include "combat/Projectile.h"
#include "combat/ProjectileSO.h"
#include "player/Cam.h"
#include "runtime/core/FetchAhead.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Scene.h"
#include "runtime/core/Time.h"
#include "runtime/core/Transform.h"
#include "runtime/physics/Physics.h"

REGISTER_COMPONENT(ShotFlights, 0);

namespace {
// What a step writes of a transform (its local pose and version, after reading its parent) lies
// within its first bytes.
constexpr size_t TRANSFORM_BYTES = 104;
}  // namespace

ShotFlights& ShotFlights::Of(Scene& scene) {
  if (ShotFlights* flights = Instance()) return *flights;
  GameObject* go = scene.CreateGameObject("ShotFlights");
  return *go->AddComponent<ShotFlights>();
}

void ShotFlights::OnCreate() {
  Singleton<ShotFlights>::OnCreate();
  _flights.reserve(RESERVED_SHOTS);
}

void ShotFlights::OnUpdate() {
  const uint64_t frame = Time::frameCount();
  const float dt = Time::deltaTime();
  const bool placed = ShotsSeen();
  // By index, up to the count at the start: a shot fired during the walk may grow the table.
  const size_t n = _flights.size();
  _walking = true;
  for (size_t i = 0; i < n; ++i) {
    if (placed && i + FETCH_FAR < n)
      if (const Transform* far = _flights[i + FETCH_FAR].transform) {
        FetchLines(far, TRANSFORM_BYTES);
        // Wherever the transform starts in its line.
        __builtin_prefetch(reinterpret_cast<const char*>(far) + TRANSFORM_BYTES - 1);
      }
    const Flight& f = _flights[i];
    if (f.shot && f.launchFrame != frame) Step(i, dt, placed);
  }
  _walking = false;
  if (_holes > 0) SweepHoles();
}

bool ShotFlights::ShotsSeen() {
  // Only the picture reads a shot's pose between its launch and its hit: a run that never draws
  // sets it at the hit alone.
  return Cam::Seen();
}

void ShotFlights::Step(size_t slot, float dt, bool placed) {
  Flight& f = _flights[slot];
  if (f.remaining <= 0 || !f.settings) return;
  // The position trails the distance count by one frame: the first check is at the start.
  const float t = mathf::Clamp01(1 - f.remaining / f.distance);
  const Vec3 at = mathf::Lerp(f.start, f.end, t);
  f.at = at;
  if (placed) f.transform->SetPosition(at);
  f.remaining -= dt * f.settings->speed;
  Projectile* shot = f.shot;
  const float radius = f.settings->radius;
  Collider* found = nullptr;
  Physics::OverlapSphere(at, radius, &found, 1, f.settings->layerHit);
  if (found) {
    // The hit effect appears where the shot is.
    if (!placed) f.transform->SetPosition(at);
    shot->Struck(*found);
  }
  // The hit may have grown the table (a reference into it is stale) or taken the shot out.
  const Flight& now = _flights[slot];
  if (now.shot != shot) return;
  // An end set by this frame's hit lies ahead, so only an earlier one is reached here.
  if (now.remaining <= 0 || AProjectile::Reached(now.endTime)) shot->Destroy();
}

void ShotFlights::OnDestroy() {
  for (const Flight& f : _flights)
    if (f.shot) {
      f.shot->_flightSlot = -1;
      f.shot->_remaining = f.remaining;
    }
  _flights.clear();
  _holes = 0;
  Singleton<ShotFlights>::OnDestroy();
}

void ShotFlights::Read(Flight& f, Projectile& shot) {
  f.settings = shot.settings;
  f.start = shot.startPoint;
  f.end = shot.endPoint;
  f.distance = shot.distance;
  f.remaining = shot._remaining;
  f.at = shot.transform().position();
  f.endTime = shot.endTime();
  f.launchFrame = Time::frameCount();
}

void ShotFlights::Add(Projectile& shot) {
  if (shot._flightSlot >= 0) return;
  shot._flightSlot = static_cast<int>(_flights.size());
  Flight& f = _flights.emplace_back();
  f.shot = &shot;
  f.transform = &shot.transform();
  Read(f, shot);
}

ShotFlights::Flight* ShotFlights::Find(const Projectile& shot) {
  const int slot = shot._flightSlot;
  if (slot < 0 || static_cast<size_t>(slot) >= _flights.size()) return nullptr;
  Flight& f = _flights[static_cast<size_t>(slot)];
  return f.shot == &shot ? &f : nullptr;
}

const ShotFlights::Flight* ShotFlights::Find(const Projectile& shot) const {
  return const_cast<ShotFlights*>(this)->Find(shot);
}

void ShotFlights::Remove(Projectile& shot) {
  Flight* f = Find(shot);
  if (!f) return;
  shot._flightSlot = -1;
  shot._remaining = f->remaining;
  if (_walking) {
    // The walk reads the table by index: the slot stays as a hole until the walk is over.
    f->shot = nullptr;
    f->transform = nullptr;
    ++_holes;
    return;
  }
  RemoveAt(static_cast<size_t>(f - _flights.data()));
}

void ShotFlights::Launched(Projectile& shot) {
  if (Flight* f = Find(shot)) Read(*f, shot);
}

void ShotFlights::EndMoved(Projectile& shot) {
  if (Flight* f = Find(shot)) f->endTime = shot.endTime();
}

float ShotFlights::RemainingOf(const Projectile& shot, float otherwise) const {
  const Flight* f = Find(shot);
  return f ? f->remaining : otherwise;
}

Vec3 ShotFlights::PositionOf(const Projectile& shot) const {
  const Flight* f = Find(shot);
  return f ? f->at : shot.transform().position();
}

void ShotFlights::FlyNow(Projectile& shot) {
  if (Flight* f = Find(shot))
    Step(static_cast<size_t>(f - _flights.data()), Time::deltaTime(), ShotsSeen());
}

void ShotFlights::RemoveAt(size_t slot) {
  // The last shot takes the slot: one shot moves, and only its own place is written.
  const Flight last = _flights.back();
  _flights.pop_back();
  if (slot == _flights.size()) return;
  _flights[slot] = last;
  if (last.shot) last.shot->_flightSlot = static_cast<int>(slot);
}

void ShotFlights::SweepHoles() {
  // From the back, so every slot past the one filled is already free of holes.
  for (size_t i = _flights.size(); i-- > 0 && _holes > 0;)
    if (!_flights[i].shot) {
      RemoveAt(i);
      --_holes;
    }
}
