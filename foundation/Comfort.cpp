/*
 * Keeps one replaceable function pointer and asks it afresh on each Current() call, so changed
 * choices apply at once; default Settings stand in when it is null.
 */
#include "foundation/Comfort.h"

namespace {
Comfort::Source& TheSource() {
  static Comfort::Source source = nullptr;
  return source;
}
}  // namespace

Comfort::Source Comfort::SetSource(Source source) {
  Source previous = TheSource();
  TheSource() = source;
  return previous;
}

Comfort::Settings Comfort::Current() {
  return TheSource() ? TheSource()() : Settings{};
}

float Comfort::ShakeScale(Shake shake) {
  switch (shake) {
    case Shake::Off:
      return 0;
    case Shake::Reduced:
      return 0.5f;
    case Shake::Full:
      break;
  }
  return 1;
}
