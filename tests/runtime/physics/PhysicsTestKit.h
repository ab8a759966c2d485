// Shared pieces of the physics tests: scene builders and a component that records triggers.
#pragma once

#include <string>
#include <vector>

#include "runtime/core/Runtime.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Physics.h"
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/physics/SphereCollider.h"

namespace physicstest {

constexpr double STEP = 1.0 / 60.0;

/// Records every trigger hook its object hears, with where the other collider was.
class TriggerRecorder : public Component {
  COMPONENT(TriggerRecorder)

 public:
  int enters = 0;
  int exits = 0;
  Vec3 otherAtEnter{0};
  Vec3 otherAtExit{0};
  /// Shared log of "<object> enter|exit <other object>" lines, when set.
  std::vector<std::string>* log = nullptr;
  /// Disables this object's collider when it hears an enter.
  bool disableColliderOnEnter = false;

  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
};

/// Runs `frames` frames of exactly 1/60 s.
inline void Frames(Runtime& rt, int frames = 1) {
  for (int i = 0; i < frames; ++i) rt.Tick(STEP);
}

/// An object at `position` with a sphere collider.
inline SphereCollider* AddSphere(Runtime& rt, const std::string& name, const Vec3& position,
                                 float radius, bool trigger = false, int layer = 0) {
  GameObject* go = rt.scene().CreateGameObject(name);
  go->layer = layer;
  go->transform().SetPosition(position);
  auto* c = go->AddComponent<SphereCollider>();
  c->radius = radius;
  c->isTrigger = trigger;
  Physics::SyncTransforms();  // fields set after enabling reach physics now
  return c;
}

/// An object at `position` turned by `yaw` degrees with a box collider of `size`.
inline BoxCollider* AddBox(Runtime& rt, const std::string& name, const Vec3& position,
                           const Vec3& size, float yaw = 0, bool trigger = false) {
  GameObject* go = rt.scene().CreateGameObject(name);
  go->transform().SetPosition(position);
  go->transform().SetEulerAngles(Vec3(0, yaw, 0));
  auto* c = go->AddComponent<BoxCollider>();
  c->size = size;
  c->isTrigger = trigger;
  Physics::SyncTransforms();
  return c;
}

inline PhysicsWorld& World() {
  return *PhysicsWorld::Current();
}

}  // namespace physicstest
