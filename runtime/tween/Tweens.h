// Tweens: ready-made tweens of transforms, shakes and punches, sequences, and operations on
// every tween of a target. Each helper sets the transform as the tween's target, so
// Tweens::Kill(&transform) stops it and destroying the object ends it quietly.
#pragma once

#include "runtime/core/Math.h"
#include "runtime/core/Object.h"
#include "runtime/tween/Tween.h"

class Transform;

namespace Tweens {

/// Moves the world position to `end` over `duration` seconds.
Tween Move(Transform& t, const Vec3& end, float duration, bool snapping = false);
/// Moves the local position (relative to the parent) to `end`.
Tween LocalMove(Transform& t, const Vec3& end, float duration, bool snapping = false);
/// Scales the local scale to `end`.
Tween Scale(Transform& t, const Vec3& end, float duration);
/// Scales every axis of the local scale to `end`.
Tween Scale(Transform& t, float end, float duration);
/// Turns the world rotation to Euler angles `euler` (degrees).
Tween Rotate(Transform& t, const Vec3& euler, float duration, RotateMode mode = RotateMode::Fast);
/// Turns the local rotation to Euler angles `euler` (degrees); with FastBeyond360 or
/// LocalAxisAdd, angles past 360° spin that far (endless spins loop Incremental).
Tween LocalRotate(Transform& t, const Vec3& euler, float duration,
                  RotateMode mode = RotateMode::Fast);
/// Turns the world rotation to `end` along the shortest arc.
Tween RotateQuaternion(Transform& t, const Quat& end, float duration);
/// Turns the local rotation to `end` along the shortest arc.
Tween LocalRotateQuaternion(Transform& t, const Quat& end, float duration);

/// Shakes the world position around where it is when the shake starts, and ends there.
/// `strength` is the largest offset per axis, `vibrato` the oscillations per second,
/// `randomness` (0..180 degrees) how far each swing strays from the opposite of the last one,
/// `fadeOut` shrinks the swings towards the end. Linear unless given another ease; the path
/// comes from one draw of Random, so a seeded run repeats it.
Tween ShakePosition(Transform& t, float duration, const Vec3& strength, int vibrato = 10,
                    float randomness = 90, bool snapping = false, bool fadeOut = true);
/// The same with `strength` on every axis.
Tween ShakePosition(Transform& t, float duration, float strength = 1, int vibrato = 10,
                    float randomness = 90, bool snapping = false, bool fadeOut = true);
/// Punches the local scale: out by `punch`, then back and forth around the rest scale with a
/// shrinking swing, `vibrato` swings per second; `elasticity` (0..1) is how far each swing goes
/// past the rest value. Ends on the rest scale. Linear unless given another ease.
Tween PunchScale(Transform& t, const Vec3& punch, float duration, int vibrato = 10,
                 float elasticity = 1);
/// The same for the local position.
Tween PunchPosition(Transform& t, const Vec3& punch, float duration, int vibrato = 10,
                    float elasticity = 1, bool snapping = false);

/// A new, empty sequence; fill it before the next update pass.
TweenSequence Sequence();

/// Ends every top-level tween of `target`, at their end when `complete`; returns how many.
int Kill(const Object* target, bool complete = false);
/// The same for a target held by a handle.
template <class T>
int Kill(const Ref<T>& target, bool complete = false) {
  return Kill(static_cast<const Object*>(target.Get()), complete);
}
/// Jumps every finite top-level tween of `target` to its end; returns how many.
int Complete(const Object* target);
/// True while a top-level tween of `target` is alive.
bool IsTweening(const Object* target);
/// Ends every tween; returns how many.
int KillAll(bool complete = false);
/// Live top-level tweens and sequences.
int ActiveCount();

}  // namespace Tweens
