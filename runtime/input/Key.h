// Key: the keyboard keys the game reads, with the names scripts and messages use. Alt+Enter and
// Shift+Tab count as keys of their own: they do something else than Enter and Tab.
#pragma once

#include <optional>
#include <string_view>

enum class Key {
  W,
  A,
  S,
  D,
  Up,
  Down,
  Left,
  Right,
  Space,
  E,
  Enter,
  Escape,
  Tab,
  ShiftTab,
  F11,
  AltEnter,
  COUNT
};

/// Key from its name ("w", "space", "enter" or "return", "escape" or "esc", "tab",
/// "shift+tab", "f11", "alt+enter"...), any case;
/// nullopt for an unknown name.
std::optional<Key> KeyFromName(std::string_view name);
/// The name of `key` ("space").
std::string_view KeyName(Key key);
