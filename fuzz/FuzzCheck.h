// FuzzCheck: the one way a fuzz target reports a broken promise. It prints what was expected and
// aborts, which libFuzzer records as a finding together with the input that caused it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

/// Aborts with `what` when `condition` is false.
inline void FuzzCheck(bool condition, const std::string& what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz: broken promise: %s\n", what.c_str());
  std::abort();
}
