#include "combat/ShotFlights.h"

#include "combat/Projectile.h"
#include "runtime/core/FetchAhead.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Scene.h"
#include "runtime/core/Time.h"
#include "runtime/core/Transform.h"

REGISTER_COMPONENT(ShotFlights, 0);

namespace {
// What a step reads of a shot (its object, settings, path, distances and end) and of its
// transform (its parent and local pose) lies within these first bytes of each.
constexpr size_t SHOT_BYTES = 192;
constexpr size_t TRANSFORM_BYTES = 104;

/// Asks for every cache line of `bytes` bytes from `p`, wherever the record starts in its line.
void Fetch(const void* p, size_t bytes) {
  FetchLines(p, bytes);
  __builtin_prefetch(static_cast<const char*>(p) + bytes - 1);
}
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
  // By index, up to the count at the start: a shot fired during the walk may grow the table.
  const size_t n = _flights.size();
  _walking = true;
  for (size_t i = 0; i < n; ++i) {
    if (i + FETCH_FAR < n) {
      const Flight& far = _flights[i + FETCH_FAR];
      if (far.shot) {
        Fetch(far.shot, SHOT_BYTES);
        Fetch(far.transform, TRANSFORM_BYTES);
      }
    }
    const Flight f = _flights[i];
    if (f.shot && f.launchFrame != frame) f.shot->Fly(*f.transform);
  }
  _walking = false;
  if (_holes > 0) SweepHoles();
}

void ShotFlights::OnDestroy() {
  for (const Flight& f : _flights)
    if (f.shot) f.shot->_flightSlot = -1;
  _flights.clear();
  _holes = 0;
  Singleton<ShotFlights>::OnDestroy();
}

void ShotFlights::Add(Projectile& shot) {
  if (shot._flightSlot >= 0) return;
  shot._flightSlot = static_cast<int>(_flights.size());
  _flights.push_back({&shot, &shot.transform(), Time::frameCount()});
}

void ShotFlights::Launched(Projectile& shot) {
  const int slot = shot._flightSlot;
  if (slot >= 0 && static_cast<size_t>(slot) < _flights.size() &&
      _flights[static_cast<size_t>(slot)].shot == &shot)
    _flights[static_cast<size_t>(slot)].launchFrame = Time::frameCount();
}

void ShotFlights::Remove(Projectile& shot) {
  const int slot = shot._flightSlot;
  if (slot < 0 || static_cast<size_t>(slot) >= _flights.size() ||
      _flights[static_cast<size_t>(slot)].shot != &shot)
    return;
  shot._flightSlot = -1;
  if (_walking) {
    // The walk reads the table by index: the slot stays as a hole until the walk is over.
    _flights[static_cast<size_t>(slot)].shot = nullptr;
    ++_holes;
    return;
  }
  RemoveAt(static_cast<size_t>(slot));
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
