// RunSummary: the facts a run reports at exit, printed by the program as one JSON line.
// Any layer may add or update a field; the program adds its own (seconds, frames, seed).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "runtime/core/Fields.h"

class RunSummary {
 public:
  /// Sets a field to a number, string or any JSON value.
  static void Set(std::string_view key, double value);
  static void Set(std::string_view key, std::string_view value);
  static void SetJson(std::string_view key, const Json& value);
  /// Adds a function that fills fields when the summary is written (reads final state).
  static void AddProvider(std::function<void()> provider);
  /// Runs the providers and returns the summary as one line of JSON.
  static std::string Line();
  /// Drops every field and provider.
  static void Clear();
};
