// Tween and TweenSequence: fluent handles to the animations run by the TweenManager.
//
//   Tween t = Tween::To([&] { return fill; }, [&](float v) { fill = v; }, 1.0f, 0.25f)
//                 .SetEase(Ease::Linear).SetDelay(1).SetTarget(image);
//
// A tween reads its start value through the getter when it starts (after its delay), then
// writes the eased value through the setter once a frame until it completes or is killed. A
// handle is a small value (copy it freely); once the tween has ended, it reads as inactive and
// every operation on it does nothing. Tweens are pooled and their callables kept in place, so a
// warm game starts tweens without allocating.
#pragma once

#include <cmath>
#include <cstdint>
#include <utility>

#include "runtime/core/Color.h"
#include "runtime/core/Math.h"
#include "runtime/core/Object.h"
#include "runtime/tween/Ease.h"
#include "runtime/tween/InlineFunction.h"

class Curve;

/// How a looping tween starts each new cycle.
enum class LoopType {
  Restart,      // jumps back to the start value
  Yoyo,         // plays the cycle backwards, then forwards again
  Incremental,  // starts where the last cycle ended and adds the change again
};

/// How an Euler-angle rotation tween reaches its angles.
enum class RotateMode {
  Fast,           // per axis the shortest way (never more than 180°)
  FastBeyond360,  // straight to the given angles, turning past 360° when they ask for it
  LocalAxisAdd,   // the given angles are added to the current ones (a relative tween)
};

using TweenCallback = InlineFunction<void(), 48>;
using TweenGetter = InlineFunction<Vec4(), 48>;
using TweenSetter = InlineFunction<void(const Vec4&), 48>;

/// What a tween's four value floats hold.
enum class TweenValueKind : uint8_t { None, Float, Vec2, Vec3, Color, Quat, Euler, Shake, Punch };

/// Identity of a pooled tween: its slot and the serial it was given when made.
struct TweenId {
  uint32_t index = 0;
  uint32_t serial = 0;  // 0: no tween
};

namespace tween_detail {
// Packing of the animated types into four floats.
template <class T>
struct ValueTraits;
template <>
struct ValueTraits<float> {
  static constexpr TweenValueKind KIND = TweenValueKind::Float;
  static Vec4 Pack(float v) { return {v, 0, 0, 0}; }
  static float Unpack(const Vec4& v) { return v.x; }
};
template <>
struct ValueTraits<Vec2> {
  static constexpr TweenValueKind KIND = TweenValueKind::Vec2;
  static Vec4 Pack(const Vec2& v) { return {v.x, v.y, 0, 0}; }
  static Vec2 Unpack(const Vec4& v) { return {v.x, v.y}; }
};
template <>
struct ValueTraits<Vec3> {
  static constexpr TweenValueKind KIND = TweenValueKind::Vec3;
  static Vec4 Pack(const Vec3& v) { return {v.x, v.y, v.z, 0}; }
  static Vec3 Unpack(const Vec4& v) { return {v.x, v.y, v.z}; }
};
template <>
struct ValueTraits<Color> {
  static constexpr TweenValueKind KIND = TweenValueKind::Color;
  static Vec4 Pack(const Color& c) { return {c.r, c.g, c.b, c.a}; }
  static Color Unpack(const Vec4& v) { return {v.x, v.y, v.z, v.w}; }
};
template <>
struct ValueTraits<Quat> {
  static constexpr TweenValueKind KIND = TweenValueKind::Quat;
  static Vec4 Pack(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
  static Quat Unpack(const Vec4& v) { return Quat(v.w, v.x, v.y, v.z); }
};

TweenId CreateValue(TweenValueKind kind, TweenGetter getter, TweenSetter setter, const Vec4& end,
                    float duration);
bool IsActive(TweenId id);
bool IsPlaying(TweenId id);
void SetEase(TweenId id, Ease ease, float param);
void SetEaseCurve(TweenId id, const Curve* curve);
void SetDelay(TweenId id, float seconds);
void SetLoops(TweenId id, int loops, LoopType type);
void SetRelative(TweenId id, bool relative);
void SetUnscaled(TweenId id, bool unscaled);
void SetTarget(TweenId id, Object* target);
void SetSnapping(TweenId id, bool snapping);
void SetRotateMode(TweenId id, RotateMode mode);
void From(TweenId id, bool relative);
void OnStart(TweenId id, TweenCallback cb);
void OnUpdate(TweenId id, TweenCallback cb);
void OnComplete(TweenId id, TweenCallback cb);
void OnKill(TweenId id, TweenCallback cb);
void Complete(TweenId id);
void Kill(TweenId id, bool complete);
void Pause(TweenId id);
void Play(TweenId id);
float Duration(TweenId id, bool includeLoops);
float Elapsed(TweenId id, bool includeLoops);
int CompletedLoops(TweenId id);
}  // namespace tween_detail

/// Operations shared by tweens and sequences; each setter returns the handle for chaining.
template <class Self>
class TweenHandle {
 public:
  /// True until the tween completes or is killed.
  bool IsActive() const { return tween_detail::IsActive(_id); }
  /// Active and not paused (also true while it waits out its delay).
  bool IsPlaying() const { return tween_detail::IsPlaying(_id); }
  /// The pooled record this handle names.
  TweenId id() const { return _id; }

  /// Shape of the progress; `param` is the back overshoot or the flash step count.
  Self SetEase(Ease ease, float param = NAN) { return Do(tween_detail::SetEase, ease, param); }
  /// An authored curve as the ease; the curve must outlive the tween (keep it on the target).
  Self SetEase(const Curve& curve) { return Do(tween_detail::SetEaseCurve, &curve); }
  /// Seconds to wait before starting; the start value is read when the wait ends.
  Self SetDelay(float seconds) { return Do(tween_detail::SetDelay, seconds); }
  /// Number of cycles (-1 endless) and how each new cycle starts.
  Self SetLoops(int loops, LoopType type = LoopType::Restart) {
    return Do(tween_detail::SetLoops, loops, type);
  }
  /// The given end value is an amount added to the start value.
  Self SetRelative(bool relative = true) { return Do(tween_detail::SetRelative, relative); }
  /// true: runs in real time (menus of a paused game); false: in scaled game time.
  Self SetUpdate(bool unscaledTime) { return Do(tween_detail::SetUnscaled, unscaledTime); }
  /// The object the tween animates: Tweens::Kill(target) finds it, and the tween stops
  /// without touching anything once the target is destroyed.
  Self SetTarget(Object* target) { return Do(tween_detail::SetTarget, target); }
  /// Rounds every animated component to whole numbers.
  Self SetSnapping(bool snapping = true) { return Do(tween_detail::SetSnapping, snapping); }
  /// Runs from the given value to the current one instead; the value jumps there at once.
  Self From(bool relative = false) { return Do(tween_detail::From, relative); }
  /// Called once when the tween starts (after its delay), before its first update.
  Self OnStart(TweenCallback cb) { return Do(tween_detail::OnStart, std::move(cb)); }
  /// Called after every frame that changed the value.
  Self OnUpdate(TweenCallback cb) { return Do(tween_detail::OnUpdate, std::move(cb)); }
  /// Called once when the last cycle ends, or when it is completed early.
  Self OnComplete(TweenCallback cb) { return Do(tween_detail::OnComplete, std::move(cb)); }
  /// Called once when the tween goes away: completed, killed, or its target destroyed.
  Self OnKill(TweenCallback cb) { return Do(tween_detail::OnKill, std::move(cb)); }

  /// Jumps to the end value, runs OnComplete and OnKill, and ends the tween. Endless tweens
  /// have no end: nothing happens.
  void Complete() const { tween_detail::Complete(_id); }
  /// Ends the tween where it stands, or at its end (as Complete) when `complete` is true.
  void Kill(bool complete = false) const { tween_detail::Kill(_id, complete); }
  /// Stops advancing until Play().
  void Pause() const { tween_detail::Pause(_id); }
  /// Resumes a paused tween.
  void Play() const { tween_detail::Play(_id); }
  /// Seconds of one cycle, or of all cycles (infinity when endless).
  float Duration(bool includeLoops = true) const {
    return tween_detail::Duration(_id, includeLoops);
  }
  /// Seconds played, delay excluded; within the current cycle unless `includeLoops`.
  float Elapsed(bool includeLoops = true) const { return tween_detail::Elapsed(_id, includeLoops); }
  /// Cycles finished so far.
  int CompletedLoops() const { return tween_detail::CompletedLoops(_id); }

 protected:
  TweenHandle() = default;
  explicit TweenHandle(TweenId id) : _id(id) {}
  template <class F, class... A>
  Self Do(F f, A&&... args) {
    f(_id, std::forward<A>(args)...);
    return static_cast<Self&>(*this);
  }
  TweenId _id;
};

class Tween : public TweenHandle<Tween> {
 public:
  /// An empty handle (inactive).
  Tween() = default;
  /// A handle to the record `id` (inactive if it has ended).
  explicit Tween(TweenId id) : TweenHandle(id) {}

  /// Tweens a value read by `getter` and written by `setter` to `end` over `duration` seconds.
  template <class G, class S>
  static Tween To(G getter, S setter, float end, float duration) {
    return Make<float>(std::move(getter), std::move(setter), end, duration);
  }
  /// The same for a 2D vector, per component.
  template <class G, class S>
  static Tween To(G getter, S setter, const Vec2& end, float duration) {
    return Make<Vec2>(std::move(getter), std::move(setter), end, duration);
  }
  /// The same for a 3D vector, per component.
  template <class G, class S>
  static Tween To(G getter, S setter, const Vec3& end, float duration) {
    return Make<Vec3>(std::move(getter), std::move(setter), end, duration);
  }
  /// Colours interpolate per channel, alpha included.
  template <class G, class S>
  static Tween To(G getter, S setter, const Color& end, float duration) {
    return Make<Color>(std::move(getter), std::move(setter), end, duration);
  }
  /// Rotations interpolate along the shortest arc; relative means end = start · given.
  template <class G, class S>
  static Tween To(G getter, S setter, const Quat& end, float duration) {
    return Make<Quat>(std::move(getter), std::move(setter), end, duration);
  }

 private:
  template <class T, class G, class S>
  static Tween Make(G getter, S setter, const T& end, float duration) {
    using Tr = tween_detail::ValueTraits<T>;
    return Tween(tween_detail::CreateValue(
        Tr::KIND, TweenGetter([g = std::move(getter)]() mutable -> Vec4 { return Tr::Pack(g()); }),
        TweenSetter([s = std::move(setter)](const Vec4& v) mutable { s(Tr::Unpack(v)); }),
        Tr::Pack(end), duration));
  }
};

/// A timeline of tweens, intervals and callbacks played as one tween. Build it completely
/// before it starts (it starts on the first update pass after it was made); tweens put into a
/// sequence are driven by it and cannot be controlled on their own any more. Sequences run
/// linearly: a sequence's ease is ignored; Incremental loops play as Restart.
class TweenSequence : public TweenHandle<TweenSequence> {
 public:
  /// An empty handle (inactive).
  TweenSequence() = default;
  /// A handle to the sequence record `id`.
  explicit TweenSequence(TweenId id) : TweenHandle(id) {}
  /// The same sequence as a plain tween handle.
  operator Tween() const { return Tween(_id); }

  /// Adds `t` at the end of the timeline (its delay and loops included).
  TweenSequence Append(const Tween& t);
  /// Adds `t` at the start time of the last item added, so both play together.
  TweenSequence Join(const Tween& t);
  /// Adds `t` at `time` seconds from the start, overlapping whatever is there.
  TweenSequence Insert(float time, const Tween& t);
  /// Moves everything later by `t`'s length and adds `t` at the start.
  TweenSequence Prepend(const Tween& t);
  /// Adds a wait at the end.
  TweenSequence AppendInterval(float seconds);
  /// Adds a wait at the start, moving everything later.
  TweenSequence PrependInterval(float seconds);
  /// Calls `cb` when the timeline reaches its current end.
  TweenSequence AppendCallback(TweenCallback cb);
  /// Calls `cb` when the timeline reaches `time`.
  TweenSequence InsertCallback(float time, TweenCallback cb);
};
