#include "runtime/platform/FramePacer.h"

#include <algorithm>

std::optional<double> FramePacer::Next(double now) {
  if (_paused) return std::nullopt;
  if (!_started) {
    _started = true;
    _last = now;
  }
  const double dt = std::max(0.0, now - _last);
  _last = now;
  return dt;
}

void FramePacer::SetPaused(bool paused, double now) {
  if (paused == _paused) return;
  _paused = paused;
  // Back from the background, time restarts from now.
  if (!paused) {
    _started = true;
    _last = now;
  }
}
