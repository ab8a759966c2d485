/*
 * Forwards each lookup to one replaceable function pointer, and hands back the caller's own
 * fallback while none is installed.
 */
#include "foundation/Texts.h"

namespace {
Texts::Source& TheSource() {
  static Texts::Source source = nullptr;
  return source;
}
}  // namespace

Texts::Source Texts::SetSource(Source source) {
  Source previous = TheSource();
  TheSource() = source;
  return previous;
}

const std::string& Texts::Get(const std::string& key, const std::string& fallback) {
  return TheSource() ? TheSource()(key, fallback) : fallback;
}
