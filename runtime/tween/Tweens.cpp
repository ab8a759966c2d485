/*
 * Builds ready-made transform tweens and forwards per-target operations to the TweenManager. A
 * property helper packs the end value into a Vec4, hands CreateValue a getter and a setter, and
 * sets the transform as target. Shakes and punches start as such tweens, then AsShake rewrites
 * their record. That has to happen before the first update pass, which fixes a record's settings.
 */
#include "runtime/tween/Tweens.h"

#include "runtime/core/Log.h"
#include "runtime/core/Random.h"
#include "runtime/core/Transform.h"
#include "runtime/tween/TweenManager.h"
#include "runtime/tween/TweenNode.h"

namespace {

using tween_detail::ValueTraits;

// Accessors of one transform property, holding the transform weakly. The manager checks the
// target before every call, so the null checks only guard misuse.
template <Vec3 (Transform::*GET)() const, void (Transform::*SET)(const Vec3&)>
Tween Vec3Property(Transform& t, TweenValueKind kind, const Vec3& end, float duration) {
  // Both closures copy this handle because they run long after the call returns, when the
  // reference `t` may no longer be valid.
  Ref<Transform> r(&t);
  TweenId id = tween_detail::CreateValue(
      kind, [r]() -> Vec4 { return r ? ValueTraits<Vec3>::Pack(((*r).*GET)()) : Vec4(0); },
      [r](const Vec4& v) {
        if (r) ((*r).*SET)(ValueTraits<Vec3>::Unpack(v));
      },
      ValueTraits<Vec3>::Pack(end), duration);
  return Tween(id).SetTarget(&t);
}

// Getters returning by value for the properties the transform returns by reference.
Vec3 LocalPositionOf(const Transform& t) {
  return t.localPosition();
}
Vec3 LocalScaleOf(const Transform& t) {
  return t.localScale();
}

// Same as Vec3Property, but the getter is a free function: a member returning a reference does not
// match that template's by-value GET parameter.
template <Vec3 (*GET)(const Transform&), void (Transform::*SET)(const Vec3&)>
Tween Vec3Field(Transform& t, TweenValueKind kind, const Vec3& end, float duration) {
  Ref<Transform> r(&t);
  TweenId id = tween_detail::CreateValue(
      kind, [r]() -> Vec4 { return r ? ValueTraits<Vec3>::Pack(GET(*r)) : Vec4(0); },
      [r](const Vec4& v) {
        if (r) ((*r).*SET)(ValueTraits<Vec3>::Unpack(v));
      },
      ValueTraits<Vec3>::Pack(end), duration);
  return Tween(id).SetTarget(&t);
}

// One function serves both spaces: `local` is copied into the closures and picks the accessor on
// each call.
Tween QuatProperty(Transform& t, bool local, const Quat& end, float duration) {
  Ref<Transform> r(&t);
  TweenId id = tween_detail::CreateValue(
      TweenValueKind::Quat,
      [r, local]() -> Vec4 {
        // The identity rotation, since four zeros would not be a rotation at all.
        if (!r) return Vec4(0, 0, 0, 1);
        return ValueTraits<Quat>::Pack(local ? r->localRotation() : r->rotation());
      },
      [r, local](const Vec4& v) {
        if (!r) return;
        Quat q = ValueTraits<Quat>::Unpack(v);
        local ? r->SetLocalRotation(q) : r->SetRotation(q);
      },
      ValueTraits<Quat>::Pack(end), duration);
  return Tween(id).SetTarget(&t);
}

/// Fills in a shake or punch made by one of the property helpers.
Tween AsShake(Tween t, TweenValueKind kind, const Vec3& strength, int vibrato, float randomness,
              float elasticity, bool fadeOut, bool snapping) {
  // With no runtime, or a tween that is no longer alive, there is no record to fill and the handle
  // goes back unchanged.
  TweenManager* m = TweenManager::Instance();
  TweenNode* n = m ? m->Find(t.id()) : nullptr;
  if (!n) return t;
  n->valueKind = kind;
  n->shake.strength = strength;
  // Zero or a negative count becomes 1. ShakeSegments then keeps at least two segments: vibrato 10
  // over 0.5 s gives 5, vibrato 1 over 0.5 s gives 2.
  n->shake.vibrato = vibrato > 0 ? vibrato : 1;
  n->shake.randomness = randomness;
  n->shake.elasticity = elasticity;
  n->shake.fadeOut = fadeOut;
  // Punches take a draw too, although PunchWaypoint never reads the seed.
  n->shake.seed = CosmeticRandom::Next();
  n->snapping = snapping;
  // Set explicitly because an unset ease falls back to the manager's defaultEase, which would bend
  // the path's equal-time segments.
  n->ease = Ease::Linear;
  return t;
}

}  // namespace

namespace Tweens {

Tween Move(Transform& t, const Vec3& end, float duration, bool snapping) {
  return Vec3Property<&Transform::position, &Transform::SetPosition>(t, TweenValueKind::Vec3, end,
                                                                     duration)
      .SetSnapping(snapping);
}

Tween LocalMove(Transform& t, const Vec3& end, float duration, bool snapping) {
  return Vec3Field<LocalPositionOf, &Transform::SetLocalPosition>(t, TweenValueKind::Vec3, end,
                                                                  duration)
      .SetSnapping(snapping);
}

Tween Scale(Transform& t, const Vec3& end, float duration) {
  return Vec3Field<LocalScaleOf, &Transform::SetLocalScale>(t, TweenValueKind::Vec3, end, duration);
}

Tween Scale(Transform& t, float end, float duration) {
  return Scale(t, Vec3(end), duration);
}

Tween Rotate(Transform& t, const Vec3& euler, float duration, RotateMode mode) {
  Tween tw = Vec3Property<&Transform::eulerAngles, &Transform::SetEulerAngles>(
      t, TweenValueKind::Euler, euler, duration);
  // The mode goes onto the record through the tween's id, as CreateValue takes no such argument.
  tween_detail::SetRotateMode(tw.id(), mode);
  return tw;
}

Tween LocalRotate(Transform& t, const Vec3& euler, float duration, RotateMode mode) {
  Tween tw = Vec3Property<&Transform::localEulerAngles, &Transform::SetLocalEulerAngles>(
      t, TweenValueKind::Euler, euler, duration);
  tween_detail::SetRotateMode(tw.id(), mode);
  return tw;
}

Tween RotateQuaternion(Transform& t, const Quat& end, float duration) {
  return QuatProperty(t, false, end, duration);
}

Tween LocalRotateQuaternion(Transform& t, const Quat& end, float duration) {
  return QuatProperty(t, true, end, duration);
}

Tween ShakePosition(Transform& t, float duration, const Vec3& strength, int vibrato,
                    float randomness, bool snapping, bool fadeOut) {
  // The end is zero because the motion comes from the shake settings, as offsets that return to 0.
  Tween tw = Vec3Property<&Transform::position, &Transform::SetPosition>(t, TweenValueKind::Shake,
                                                                         Vec3(0), duration);
  return AsShake(tw, TweenValueKind::Shake, strength, vibrato, randomness, 1, fadeOut, snapping);
}

Tween ShakePosition(Transform& t, float duration, float strength, int vibrato, float randomness,
                    bool snapping, bool fadeOut) {
  return ShakePosition(t, duration, Vec3(strength), vibrato, randomness, snapping, fadeOut);
}

Tween PunchScale(Transform& t, const Vec3& punch, float duration, int vibrato, float elasticity) {
  Tween tw = Vec3Field<LocalScaleOf, &Transform::SetLocalScale>(t, TweenValueKind::Punch, Vec3(0),
                                                                duration);
  // Randomness 0 and fadeOut false have no effect on a punch, whose swing always shrinks. With 10
  // segments and elasticity 1, the first waypoint is the full `punch` and the second is -8/9 of
  // it.
  return AsShake(tw, TweenValueKind::Punch, punch, vibrato, 0, elasticity, false, false);
}

Tween PunchPosition(Transform& t, const Vec3& punch, float duration, int vibrato, float elasticity,
                    bool snapping) {
  // Works in local space, unlike ShakePosition, so a moving parent still carries the object during
  // the punch.
  Tween tw = Vec3Field<LocalPositionOf, &Transform::SetLocalPosition>(t, TweenValueKind::Punch,
                                                                      Vec3(0), duration);
  return AsShake(tw, TweenValueKind::Punch, punch, vibrato, 0, elasticity, false, snapping);
}

TweenSequence Sequence() {
  TweenManager* m = TweenManager::Instance();
  if (!m) {
    Log::Error("Tween sequence made with no runtime running; ignored");
    return {};
  }
  TweenNode& n = m->Create(TweenNodeKind::Sequence);
  // Linear keeps the sequence's own time even, so the default ease is not laid over the eases of
  // its children.
  n.ease = Ease::Linear;
  // The serial lets Find tell this sequence from a later one that reuses the same slot.
  return TweenSequence(TweenId{n.index, n.serial});
}

int Kill(const Object* target, bool complete) {
  TweenManager* m = TweenManager::Instance();
  // Without a runtime no tween can be alive, so the count is 0 rather than an error.
  return m ? m->KillTarget(target, complete) : 0;
}

int Complete(const Object* target) {
  TweenManager* m = TweenManager::Instance();
  return m ? m->CompleteTarget(target) : 0;
}

bool IsTweening(const Object* target) {
  TweenManager* m = TweenManager::Instance();
  return m && m->IsTweening(target);
}

int KillAll(bool complete) {
  TweenManager* m = TweenManager::Instance();
  return m ? m->KillAll(complete) : 0;
}

int ActiveCount() {
  TweenManager* m = TweenManager::Instance();
  return m ? m->ActiveCount() : 0;
}

}  // namespace Tweens
