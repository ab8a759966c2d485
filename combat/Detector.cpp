#include "combat/Detector.h"

#include <typeinfo>

#include "combat/ADamagable.h"
#include "runtime/core/Time.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Physics.h"

REGISTER_COMPONENT(Detector, 0);

void Detector::Describe(Fields& f) {
  f.Range("radius", radius, 0.01, 1000);
  f.Required("mask", mask);
  f.Keep(_damagables, CAPACITY);
}

void Detector::OnCreate() {
  VTBehaviour::OnCreate();
  _damagables.clear();
  // A target with two colliders in range is listed twice, so the list can reach the buffer's size.
  _damagables.reserve(CAPACITY);
  _refreshTime = Time::time();
}

void Detector::OnUpdate() {
  if (Time::time() - _refreshTime < REFRESH_TIME) {
    ParkUntilDue();
    return;
  }
  _refreshTime = Time::time();
  Scan();
  ParkUntilDue();
}

void Detector::ParkUntilDue() {
  // Until the next scan is due the update would only make the test above: the scene makes it,
  // from the same figures. A subclass's own update may do more, so only the exact class parks.
  if (typeid(*this) == typeid(Detector)) ParkHooksFor(HOOK_UPDATE, _refreshTime, REFRESH_TIME);
}

void Detector::Scan() {
  const int n =
      Physics::OverlapSphere(transform().position(), radius, _colliders.data(), CAPACITY, mask);
  _damagables.clear();
  for (int i = 0; i < n; ++i)
    if (ADamagable* d = _colliders[i]->gameObject().GetComponent<ADamagable>())
      _damagables.emplace_back(d);
  onFoundTargets.Invoke(&_damagables);
}
