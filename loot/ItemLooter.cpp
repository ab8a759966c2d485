#include "loot/ItemLooter.h"

#include <cmath>

#include "combat/StatType.h"
#include "loot/AItem.h"
#include "loot/ItemSO.h"
#include "player/Player.h"
#include "player/Spaceship.h"
#include "runtime/core/Runtime.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Physics.h"
#include "runtime/tween/Tweens.h"

REGISTER_COMPONENT(ItemLooter, 0);

namespace {
// Pulls in flight at once before the list grows (and allocates) for the first time.
constexpr size_t RESERVED_PULLS = 256;
// A sweep that falls due within rounding noise of a frame boundary runs in that frame, so
// sweeps stay 0.15 s apart at 60 frames a second instead of slipping a frame now and then.
constexpr double TIME_SLACK = 1e-6;
}  // namespace

void ItemLooter::Collect::MoveToward(const Vec3& position) {
  AItem* it = item.Get();
  if (!it) return;
  float t = startTimer > 0 ? mathf::Clamp01(timer / startTimer) : 1.0f;
  Transform& tr = it->transform();
  Vec3 at = tr.position();
  tr.SetPosition(at + t * (position - at));
}

void ItemLooter::Describe(Fields& f) {
  f.Range("detectRadius", detectRadius, 0, 10000);
  f.Range("collectRadius", collectRadius, 0, 10000);
  f.Required("mask", mask);
}

void ItemLooter::OnCreate() {
  VTBehaviour::OnCreate();
  _refreshTime = Time::timeAsDouble();
  _items.reserve(RESERVED_PULLS);
}

void ItemLooter::OnUpdate() {
  double now = Time::timeAsDouble();
  if (now - _refreshTime >= REFRESH_TIME - TIME_SLACK) {
    _refreshTime = now;
    Detect();
  }
  MoveItems();
}

void ItemLooter::Detect() {
  int found = Physics::OverlapSphere(transform().position(), detectRadius, colliders.data(),
                                     MAX_FOUND, mask, QueryTriggerInteraction::Collide);
  for (int i = 0; i < found; ++i) {
    Collider* c = colliders[i];
    AItem* item = c->GetComponent<AItem>();
    if (!item) continue;
    c->SetEnabled(false);
    Pull(*item);
  }
}

void ItemLooter::Pull(AItem& item) {
  if (Collider* c = item.coll.Get()) c->SetEnabled(false);
  Tweens::Kill(&item.transform(), false);
  Vec3 at = item.transform().position();
  float distance = glm::length(at - transform().position());
  _items.push_back({&item, at, 0.0f, detectRadius > 0 ? distance / detectRadius * 2 : 0.0f});
}

void ItemLooter::MoveItems() {
  Vec3 here = transform().position();
  float dt = Time::deltaTime();
  float collect2 = collectRadius * collectRadius;
  // From the last entry back: a collection removes only entries already visited.
  for (size_t i = _items.size(); i-- > 0;) {
    Collect& pull = _items[i];
    AItem* item = pull.item.Get();
    if (!item) {
      // Its lifetime ran out in flight: it leaves without effect.
      _items.erase(_items.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    pull.timer += dt;
    pull.MoveToward(here);
    Vec3 d = item->transform().position() - here;
    if (glm::dot(d, d) <= collect2) OnCollect(i);
  }
}

int ItemLooter::XpAmount() {
  double gain = 1.0;
  Player* p = player();
  Spaceship* ship = p ? p->spaceship() : nullptr;
  if (ship && ship->statModifiers) {
    auto it = ship->statModifiers->find(StatType::XPwon);
    if (it != ship->statModifiers->end()) gain = it->second.Apply(1.0);
  }
  // The default rounding mode takes halves to the even neighbour (2.5 -> 2, 1.5 -> 2).
  return static_cast<int>(std::nearbyint(static_cast<float>(gain)));
}

void ItemLooter::OnCollect(size_t index) {
  AItem* item = _items[index].item.Get();
  _items.erase(_items.begin() + static_cast<std::ptrdiff_t>(index));
  if (!item) return;
  if (ItemSO* kind = item->settings) {
    int amount = kind->Name == ItemSO::XP_NAME ? XpAmount() : 1;
    kind->Add(amount);
    kind->pickupSound.Play();
  }
  Destroy(&item->gameObject());
}
