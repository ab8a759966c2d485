/*
 * Forwards Open() to a single installed function pointer that starts null, so callers must handle
 * a null keyboard.
 */
#include "foundation/ScreenKeyboard.h"

namespace {
ScreenKeyboard::Opener& CurrentOpener() {
  static ScreenKeyboard::Opener opener = nullptr;
  return opener;
}
}  // namespace

std::shared_ptr<ScreenKeyboard> ScreenKeyboard::Open(const KeyboardRequest& request) {
  ScreenKeyboard::Opener opener = CurrentOpener();
  return opener ? opener(request) : nullptr;
}

ScreenKeyboard::Opener ScreenKeyboard::SetOpener(Opener opener) {
  Opener previous = CurrentOpener();
  CurrentOpener() = opener;
  return previous;
}
