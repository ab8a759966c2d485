// StarUI: one star of an upgrade card's tier row, full for an owned tier, empty otherwise.
#pragma once

#include "foundation/VTBehaviour.h"
#include "runtime/core/Fields.h"

class Image;
class Sprite;

class StarUI : public VTBehaviour {
  COMPONENT(StarUI)

 public:
  /// The star's image.
  Ref<Image> starImage;
  /// Its two looks.
  const Sprite* spriteEmpty = nullptr;
  const Sprite* spriteFull = nullptr;

  /// Serialised: starImage (required), spriteEmpty, spriteFull.
  void Describe(Fields& f) override;
  /// Full star when `value`, empty when not.
  void SetActivation(bool value);
  /// Whether the star shows full.
  bool full() const { return _full; }

 private:
  bool _full = false;
};
