// Scripted input and waiting in a real scene on the real clock, for end-to-end tests.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "runtime/core/Time.h"
#include "runtime/input/Input.h"
#include "runtime/input/InputScript.h"
#include "tests/support/GameFixture.h"

namespace scripted {

constexpr double FRAME = 1.0 / 60;

/// Plays `lines` ({"in": seconds from now, ...}, one JSON object each) on the real clock; `name`
/// is what a parse error is reported against.
inline void PlayScript(const std::vector<std::string>& lines, const std::string& name) {
  std::ostringstream text;
  const double now = Time::unscaledTime();
  for (const std::string& line : lines) {
    const size_t at = line.find("\"in\":");
    const size_t end = line.find(',', at);
    const double in = std::stod(line.substr(at + 5, end - at - 5));
    text << "{\"rt\":" << now + in << line.substr(end) << "\n";
  }
  std::string error;
  auto script = InputScript::Parse(text.str(), name, error);
  ASSERT_TRUE(script) << error;
  Input::current()->Play(std::move(*script));
}

/// Runs frames until `done()` holds, for at most `seconds` of real time; true if it held.
template <class Done>
bool RunUntil(RealScene& scene, double seconds, Done done) {
  for (int i = 0; i < static_cast<int>(seconds / FRAME); ++i) {
    if (done()) return true;
    scene.runtime().Tick(FRAME);
  }
  return done();
}

}  // namespace scripted
