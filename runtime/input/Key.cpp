/*
 * Translates between keys and their names through one table, searched from the top in both
 * directions.
 */
#include "runtime/input/Key.h"

#include <algorithm>
#include <cctype>

namespace {
struct KeyEntry {
  std::string_view name;
  Key key;
};
// Order matters: KeyName returns the first name of a key, so "enter" must stay above its alias
// "return". Names must be lower case, since KeyFromName lowers only its argument: "ESC" matches
// "esc", but an entry "Esc" would never match.
constexpr KeyEntry KEYS[] = {
    {"w", Key::W},
    {"a", Key::A},
    {"s", Key::S},
    {"d", Key::D},
    {"up", Key::Up},
    {"down", Key::Down},
    {"left", Key::Left},
    {"right", Key::Right},
    {"space", Key::Space},
    {"e", Key::E},
    {"enter", Key::Enter},
    {"escape", Key::Escape},
    {"tab", Key::Tab},
    {"shift+tab", Key::ShiftTab},
    {"f11", Key::F11},
    {"alt+enter", Key::AltEnter},
    {"return", Key::Enter},
    {"esc", Key::Escape},
    {"alt+return", Key::AltEnter},
};
}  // namespace

std::optional<Key> KeyFromName(std::string_view name) {
  for (const KeyEntry& k : KEYS) {
    bool same = k.name.size() == name.size() &&
                std::equal(k.name.begin(), k.name.end(), name.begin(), [](char a, char b) {
                  return a == std::tolower(static_cast<unsigned char>(b));
                });
    if (same) return k.key;
  }
  return std::nullopt;
}

std::string_view KeyName(Key key) {
  for (const KeyEntry& k : KEYS)
    if (k.key == key) return k.name;
  return "?";
}
