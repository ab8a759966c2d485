// ItemSO: one kind of pickup — its identity, the picture the interface shows for it and the
// template the spawner instantiates. Collecting a pickup calls Add on its kind; the base kind
// keeps no account (the pickup is simply consumed), CurrencySO keeps one.
#pragma once

#include <string>

#include "foundation/SoundCue.h"
#include "runtime/core/DataAsset.h"
#include "runtime/core/Fields.h"

class Sprite;
class Template;

/// A pickup template that loading has checked: it carries an AItem on the object of each of its
/// colliders, and has at least one collider, so the looter's sweep can always find the item.
struct PickupTemplate {
  const Template* value = nullptr;
  const Template* operator->() const { return value; }
  explicit operator bool() const { return value != nullptr; }
};

template <>
struct FieldTraits<PickupTemplate> : ValueFieldTraits<PickupTemplate> {
  static void Load(const Json& j, PickupTemplate& v, LoadContext& ctx);
};

class ItemSO : public DataAsset {
  DATA_ASSET(ItemSO)

 public:
  /// Name of the experience kind: its pickups are worth the player's experience-gain stat.
  static inline const std::string XP_NAME = "Xp";

  /// The kind's identity; "Xp" marks experience, upgrade offers match assets by it too.
  std::string Name;
  /// Shown for this kind in the interface (may be empty).
  const Sprite* sprite = nullptr;
  /// The pickup the spawner instantiates (may be empty for kinds that never drop). Its AItem
  /// names this item back, and a template cannot be referred to while it loads: reach pickups
  /// through their item ("@Items/Xp"), never by loading the pickup template first.
  PickupTemplate prefab;
  /// Heard when a pickup of this kind is collected.
  SoundCue pickupSound;

  void Describe(Fields& f) override;
  /// Credits `amount` of this kind to its account; a plain kind keeps none and does nothing.
  virtual void Add(int amount);
};
