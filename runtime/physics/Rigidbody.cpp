/*
 * Keeps a component's motion usable whether or not a physics body exists for it. Enabling hands
 * the component to the current world. While `_body` is set, reads and writes go to it; otherwise
 * they use the cached velocity or the transform. Forces that act over time need the body, while
 * impulses pass through SetVelocity and so work without one.
 */
#include "runtime/physics/Rigidbody.h"

#include <algorithm>

#include "runtime/core/Log.h"
#include "runtime/physics/Box2DConvert.h"
#include "runtime/physics/PhysicsWorld.h"

using namespace box2dconvert;

// Before colliders, so a template's colliders join the body at once.
REGISTER_COMPONENT(Rigidbody, -20);

void Rigidbody::Describe(Fields& f) {
  f("mass", mass);
  f("drag", drag);
  f("freezeRotation", freezeRotation);
  f("isKinematic", isKinematic);
}

void Rigidbody::OnEnable() {
  if (PhysicsWorld* world = PhysicsWorld::Current())
    world->AddRigidbody(*this);
  else
    Log::Warning("physics: no physics world; the rigidbody of '" + name() + "' is left out");
}

void Rigidbody::OnDisable() {
  if (_world) _world->RemoveRigidbody(*this);
}

Vec3 Rigidbody::velocity() const {
  return _body ? ToWorld(_body->GetLinearVelocity()) : _velocity;
}

void Rigidbody::SetVelocity(const Vec3& v) {
  _velocity = Vec3(v.x, 0, v.z);
  if (_body) _body->SetLinearVelocity(ToB2(v));
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
  if (isKinematic) return;
  // The floor keeps the impulse division finite for a zero or negative mass. An impulse of 10 on a
  // mass of 2 adds 5 to the velocity.
  float m = std::max(mass, MIN_MASS);
  switch (mode) {
    case ForceMode::Force:
      if (_body) _body->ApplyForceToCenter(ToB2(force), true);
      break;
    case ForceMode::Acceleration:
      if (_body) _body->ApplyForceToCenter(m * ToB2(force), true);
      break;
    case ForceMode::Impulse:
      SetVelocity(velocity() + force / m);
      break;
    case ForceMode::VelocityChange:
      SetVelocity(velocity() + force);
      break;
  }
}

void Rigidbody::MovePosition(const Vec3& position) {
  if (!_body) {
    Vec3 p = transform().position();
    transform().SetPosition(Vec3(position.x, p.y, position.z));
    return;
  }
  _moveTarget = position;
  _hasMoveTarget = true;
}

Vec3 Rigidbody::position() const {
  Vec3 p = transform().position();
  // A queued move wins over the body, so a caller reads back its target before a step has applied
  // it.
  if (_hasMoveTarget) return Vec3(_moveTarget.x, p.y, _moveTarget.z);
  if (_body) return ToWorld(_body->GetPosition(), p.y);
  return p;
}
