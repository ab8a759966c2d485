#include "combat/FloatingText.h"

#include "player/Cam.h"
#include "runtime/camera/Camera.h"
#include "runtime/core/Runtime.h"
#include "runtime/tween/Tweens.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"

REGISTER_COMPONENT(FloatingText, 0);

namespace {
constexpr float START_SCALE = 0.5f;
}

void FloatingText::Describe(Fields& f) {
  f("direction", direction);
  f("time", time);
  f("fadeTime", fadeTime);
  f("fadeDelay", fadeDelay);
  f.Required("tmp", tmp);
  f.Required("canvas", canvas);
}

void FloatingText::OnEnable() {
  VTBehaviour::OnEnable();
  Text* label = tmp.Get();
  if (!label) return;
  Transform& lt = label->transform();
  RectTransform* rect = label->GetComponent<RectTransform>();
  lt.SetLocalScale(Vec3(START_SCALE));
  Tweens::Kill(&lt);
  Ref<RectTransform> rectRef(rect);
  TweenSequence seq = Tweens::Sequence().SetTarget(&lt);
  if (rect)
    seq.Insert(0, Tween::To([rectRef] { return rectRef ? rectRef->anchoredPosition : Vec2(0); },
                            [rectRef](Vec2 p) {
                              if (rectRef) rectRef->anchoredPosition = p;
                            },
                            Vec2(direction.x, direction.y), time)
                      .SetTarget(rect));
  seq.Insert(0, Tweens::Scale(lt, 1.0f, time));
  seq.Insert(fadeDelay, Tweens::Scale(lt, 0.0f, fadeTime));
  Ref<GameObject> self(&gameObject());
  seq.OnComplete([self] {
    if (self) Destroy(self.Get());
  });
}

void FloatingText::OnLateUpdate() {
  Camera* c = Camera::main();
  if (!c) return;
  transform().SetRotation(mathf::LookRotation(c->transform().forward(), mathf::UP));
}
