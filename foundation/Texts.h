// Texts: interface texts in the player's language, for code that builds a label (an upgrade's
// name, a family title). The services kit's localiser installs itself as the source at
// start-up, so gameplay and interface code never need the kit's headers; without a source, or
// for a key the languages lack, the fallback is shown as given.
#pragma once

#include <string>

namespace Texts {

/// Looks up `key` in the current language; returns `fallback` when it is missing. The result
/// refers to the language's own text or to `fallback`, so a lookup copies nothing.
using Source = const std::string& (*)(const std::string& key, const std::string& fallback);
/// Installs `source`; returns the previous one.
Source SetSource(Source source);
/// The text of `key` in the current language, or `fallback` itself: assign it before `fallback`
/// goes (a label's text keeps its storage, so painting the same label again allocates nothing).
const std::string& Get(const std::string& key, const std::string& fallback);

}  // namespace Texts
