// FXEventSO: the description of one visual effect — its template, where it appears relative to
// its parent, and whether it stays attached. Ships keep a table of them by name.
#pragma once

#include <string>

#include "runtime/core/DataAsset.h"
#include "runtime/core/Fields.h"

class GameObject;
class Template;
class Transform;

class FXEventSO : public DataAsset {
  DATA_ASSET(FXEventSO)

 public:
  enum class Space { World = 0, Local = 1 };

  std::string Name;
  const Template* obj = nullptr;
  Space space = Space::World;
  Vec3 posOffset{0};
  Vec3 rotOffset{0};
  bool changeScale = false;
  Vec3 scale{1};
  Vec3 posRandom{0};
  Vec3 rotRandom{0};

  void Describe(Fields& f) override;
  /// Spawns the effect at `parent` (offsets and random spread applied); with World space it is
  /// detached afterwards, keeping its world pose. Returns the instance (null without a template).
  GameObject* Instantiate(Transform& parent) const;
};

ENUM_NAMES(FXEventSO::Space, {"World", 0}, {"Local", 1});
