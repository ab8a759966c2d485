/*
 * Remembers whether a star is full and swaps its sprite to match; the flag changes even without an
 * image.
 */
#include "ui/StarUI.h"

#include "runtime/render/Sprite.h"
#include "runtime/ui/Image.h"

REGISTER_COMPONENT(StarUI, 0);

void StarUI::Describe(Fields& f) {
  f.Required("starImage", starImage);
  f("spriteEmpty", spriteEmpty);
  f("spriteFull", spriteFull);
}

void StarUI::SetActivation(bool value) {
  _full = value;
  if (Image* image = starImage.Get()) image->sprite = value ? spriteFull : spriteEmpty;
}
