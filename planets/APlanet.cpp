#include "planets/APlanet.h"

#include "planets/Interactor.h"
#include "planets/PlanetManager.h"
#include "player/Cam.h"
#include "player/Player.h"
#include "runtime/core/Random.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Template.h"
#include "runtime/physics/Collider.h"
#include "runtime/tween/Tweens.h"

namespace {
constexpr float SPIN_MIN = 7.5f;
constexpr float SPIN_MAX = 15.0f;
const Vec3 SPIN_TARGET{0, 90, 0};
}  // namespace

void APlanet::Describe(Fields& f) {
  AInteractable::Describe(f);
  f("model", model);
  f("planet", planet);
  f("rotationA", rotationA);
  f("rotationB", rotationB);
  f("explosionFX", explosionFX);
  f("landSound", landSound);
  f("blastSound", blastSound);
}

PlanetManager* APlanet::FindManager() const {
  Transform* parent = transform().parent();
  return parent ? parent->gameObject().GetComponentInParent<PlanetManager>() : nullptr;
}

void APlanet::OnCreate() {
  AInteractable::OnCreate();
  if (Transform* body = planet.Get()) {
    body->SetLocalEulerAngles({CosmeticRandom::Range(rotationA.x, rotationB.x),
                               CosmeticRandom::Range(rotationA.y, rotationB.y),
                               CosmeticRandom::Range(rotationA.z, rotationB.z)});
    const float spin = CosmeticRandom::Range(SPIN_MIN, SPIN_MAX);
    // Each repetition adds the same turn again, so the planet never stops turning. Only the
    // picture reads the turn (the model it turns inside places the explosion), so a run that
    // never draws starts no endless tween; the spin is drawn all the same, so the cosmetic
    // draws after it stay as they were.
    Cam* rig = cam();
    if (!rig || rig->Drawn())
      Tweens::LocalRotate(*body, SPIN_TARGET, spin)
          .SetEase(Ease::Linear)
          .SetLoops(-1, LoopType::Incremental);
  }
  if (PlanetManager* manager = FindManager()) manager->RegisterPlanet(this);
}

void APlanet::OnDestroy() {
  if (PlanetManager* manager = FindManager()) manager->UnregisterPlanet(this);
  AInteractable::OnDestroy();
}

void APlanet::Interact() {
  Player* p = player();
  if (p) p->LandOnPlanet(this);
  UpdateUsable();
  if (Interactor* i = p ? p->interactor.Get() : nullptr) i->UnregisterInteractable(this);
}

void APlanet::HasLanded() {
  landSound.Play();
  PlanetEffect();
}

void APlanet::DestroyPlanet() {
  if (_destroying) return;
  _destroying = true;
  if (PlanetManager* manager = FindManager()) manager->OnPlanetUsed();
  if (Collider* c = GetComponent<Collider>()) c->SetEnabled(false);
  Transform* body = model.Get();
  if (!body) body = &transform();
  // Scaled time: while the planet menu holds the game at time scale 0 nothing moves.
  Ref<APlanet> self(this);
  Tweens::Sequence()
      .AppendInterval(DESTROY_WAIT)
      .Append(Tweens::Scale(*body, Vec3(SWELL), SWELL_TIME).SetRelative())
      .Append(Tweens::Scale(*body, Vec3(SWELL), SWELL_TIME).SetRelative())
      .Append(Tweens::Scale(*body, 0.0f, COLLAPSE_TIME).SetEase(Ease::InBack))
      .AppendCallback([self] {
        if (self) self->Explode();
      })
      .SetTarget(&transform());
}

void APlanet::Explode() {
  Transform* at = model ? model.Get() : &transform();
  if (explosionFX) {
    GameObject* fx = Instantiate(*explosionFX, at->position(), at->rotation());
    fx->transform().SetLocalScale(Vec3(EXPLOSION_SCALE));
  }
  if (Cam* c = cam()) c->Shake(SHAKE_TIME, SHAKE_AMPLITUDE, SHAKE_FREQUENCE);
  blastSound.Play();
  Destroy(&gameObject());
}
