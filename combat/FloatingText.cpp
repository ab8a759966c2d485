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
// Where the shadow sits from the label, canvas units (down and to the right).
const Vec2 SHADOW_OFFSET{14, -16};
}  // namespace

void FloatingText::Describe(Fields& f) {
  f("direction", direction);
  f("time", time);
  f("fadeTime", fadeTime);
  f("fadeDelay", fadeDelay);
  f.Required("tmp", tmp);
  f.Required("canvas", canvas);
  f("shadow", shadow);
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
  Text* label = tmp.Get();
  if (Text* s = shadow.Get(); s && label) {
    // A sibling drawn before the label: it copies the label's words, size and motion.
    if (s->text != label->text) s->text = label->text;
    s->fontSize = label->fontSize;
    s->transform().SetLocalScale(label->transform().localScale());
    // Every number asks this each frame: found by type record, not by a cast per component.
    RectTransform* from = FinalComponent<RectTransform>(label->gameObject());
    RectTransform* to = FinalComponent<RectTransform>(s->gameObject());
    if (from && to) to->anchoredPosition = from->anchoredPosition + SHADOW_OFFSET;
  }
  Camera* c = Camera::main();
  if (!c) return;
  transform().SetRotation(mathf::LookRotation(c->transform().forward(), mathf::UP));
}
