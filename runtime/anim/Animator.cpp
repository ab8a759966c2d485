/*
 * Plays clips while their bool parameter has the wanted value. SetBool passes a change to Refresh,
 * which starts or stops the clips bound to that name. Sprite-frame clips are stepped by OnUpdate,
 * while position, scale and rotation clips run as endless tweens around the rest value read in
 * OnStart. Stopping a clip puts its target back to the first frame or the rest value.
 */
#include "runtime/anim/Animator.h"

#include "runtime/core/Time.h"
#include "runtime/core/Transform.h"
#include "runtime/render/Sprite.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/tween/Tweens.h"

REGISTER_COMPONENT(Animator, 0);

namespace {
Vec3 Read(const Transform& t, AnimatedProperty p) {
  switch (p) {
    case AnimatedProperty::LocalScale:
      return t.localScale();
    case AnimatedProperty::LocalEuler:
      return t.localEulerAngles();
    default:
      return t.localPosition();
  }
}

void Write(Transform& t, AnimatedProperty p, const Vec3& v) {
  switch (p) {
    case AnimatedProperty::LocalScale:
      t.SetLocalScale(v);
      break;
    case AnimatedProperty::LocalEuler:
      t.SetLocalEulerAngles(v);
      break;
    default:
      t.SetLocalPosition(v);
      break;
  }
}

// An index past the end or a target without a renderer leaves the sprite as it is, so empty clips
// need no check by the caller.
void ShowFrame(AnimatorClip& clip, size_t index) {
  Transform* t = clip.target.Get();
  SpriteRenderer* r = t ? t->gameObject().GetComponent<SpriteRenderer>() : nullptr;
  if (r && index < clip.frames.size()) r->sprite = clip.frames[index];
}
}  // namespace

void AnimatorClip::Describe(Fields& f) {
  f.Required("parameter", parameter);
  f("whenTrue", whenTrue);
  f.Required("target", target);
  f("property", property);
  f("offset", offset);
  f.Range("duration", duration, 0.001, 3600);
  f("frames", frames);
  f.Range("fps", fps, 0.01, 1000);
}

void Animator::Describe(Fields& f) {
  f("clips", clips);
  f.Keep(_parameters, KEPT_PARAMETERS);
}

void Animator::OnStart() {
  _started = true;
  for (AnimatorClip& clip : clips) {
    // Must come before Refresh, because Start aims the tween from rest and Stop writes it back.
    if (Transform* t = clip.target.Get()) clip.rest = Read(*t, clip.property);
    Refresh(clip);
  }
}

void Animator::OnUpdate() {
  const float dt = Time::deltaTime();
  // Parking is limited to the exact Animator type, since a derived class may have update work of
  // its own.
  bool stepped = false;
  for (AnimatorClip& clip : clips) {
    if (!clip.playing || clip.property != AnimatedProperty::Frames || clip.frames.empty()) continue;
    clip.frameClock += dt;
    // The modulo loops the clip: 0.5 seconds at 12 fps is step 6, which shows frame 2 of 4.
    ShowFrame(clip, static_cast<size_t>(clip.frameClock * clip.fps) % clip.frames.size());
    stepped = true;
  }
  // Tweened clips run on their own: with no frame clip playing, the updates to come do nothing
  // until a clip starts (a turret's recoil animator waits so between volleys).
  if (!stepped && &GetType() == &StaticType()) ParkHooks(HOOK_UPDATE);
}

void Animator::OnDisable() {
  for (AnimatorClip& clip : clips) Stop(clip);
}

void Animator::SetBool(std::string_view name, bool value) {
  Parameter* param = nullptr;
  for (Parameter& p : _parameters)
    if (p.name == name) param = &p;
  if (!param) {
    _parameters.push_back({std::string(name), false});
    // Taken after the push, which may move the stored parameters.
    param = &_parameters.back();
  } else if (param->value == value) {
    return;
  }
  param->value = value;
  // Earlier calls only record the value; OnStart applies it once the rest values are known.
  if (!_started) return;
  for (AnimatorClip& clip : clips)
    if (clip.parameter == name) Refresh(clip);
}

bool Animator::GetBool(std::string_view name) const {
  for (const Parameter& p : _parameters)
    if (p.name == name) return p.value;
  // A name never set reads as false, so a clip with whenTrue off plays from the start.
  return false;
}

void Animator::Refresh(AnimatorClip& clip) {
  const bool wanted = GetBool(clip.parameter) == clip.whenTrue;
  if (wanted && !clip.playing) Start(clip);
  if (!wanted && clip.playing) Stop(clip);
}

void Animator::Start(AnimatorClip& clip) {
  // Undoes the parking in OnUpdate; otherwise a frame clip would stay on its first frame.
  WakeHooks(HOOK_UPDATE);
  clip.playing = true;
  clip.frameClock = 0;
  Transform* t = clip.target.Get();
  if (!t) return;
  if (clip.property == AnimatedProperty::Frames) {
    ShowFrame(clip, 0);
    return;
  }
  // The tween can outlive its target, so the lambdas check this reference before each access.
  Ref<Transform> ref(t);
  const AnimatedProperty p = clip.property;
  // The end value is built from rest, not the current value, so repeated starts don't drift. With
  // a duration of 0.5 the target moves out in half a second and back in the next.
  clip.tween = Tween::To([ref, p] { return ref ? Read(*ref.Get(), p) : Vec3(0); },
                         [ref, p](Vec3 v) {
                           if (ref) Write(*ref.Get(), p, v);
                         },
                         clip.rest + clip.offset, clip.duration)
                   .SetEase(Ease::Linear)
                   .SetLoops(-1, LoopType::Yoyo)
                   .SetTarget(t);
}

void Animator::Stop(AnimatorClip& clip) {
  clip.playing = false;
  // Killed before the rest value is written, so that the tween can't overwrite it.
  if (clip.tween.IsActive()) clip.tween.Kill(false);
  clip.tween = Tween();
  Transform* t = clip.target.Get();
  if (!t) return;
  if (clip.property == AnimatedProperty::Frames)
    ShowFrame(clip, 0);
  else
    Write(*t, clip.property, clip.rest);
}
