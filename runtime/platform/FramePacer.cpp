#include "runtime/platform/FramePacer.h"

#include <algorithm>

namespace {
// With vsync, the share of its period a capped frame may start early.
constexpr double VSYNC_MARGIN = 0.02;
}  // namespace

std::optional<double> FramePacer::Next(double now) {
  if (_paused) return std::nullopt;
  if (!_started) {
    _started = true;
    _last = now;
    _lastActivity = now;
    _due = now;
  }
  const double dt = std::max(0.0, now - _last);
  _last = now;
  // Keep the cadence (a wake-up a little late is made up by the next wait); after a stall of
  // more than a period start afresh, so it is not followed by a burst of frames.
  const double period = Period(now);
  _due += period;
  if (_due < now) _due = now + period;
  return dt;
}

void FramePacer::SetPaused(bool paused, double now) {
  if (paused == _paused) return;
  _paused = paused;
  // Back from the background, time restarts from now.
  if (!paused) {
    _started = true;
    _last = now;
    _due = now;
    _lastActivity = now;
  }
}

void FramePacer::SetFrameCap(int fps, bool vsync) {
  _capPeriod = fps > 0 ? (vsync ? 1.0 - VSYNC_MARGIN : 1.0) / fps : 0;
}

void FramePacer::SetIdleRate(int fps, double afterSeconds) {
  _idleFps = std::max(fps, 0);
  _idleAfter = std::max(afterSeconds, 0.0);
}

void FramePacer::NoteActivity(double now) {
  const bool wasIdle = Idle(now);
  _lastActivity = std::max(_lastActivity, now);
  // Waking up from idle: the next frame is due now, not at the end of the idle wait.
  if (wasIdle) _due = std::min(_due, now);
}

bool FramePacer::Idle(double now) const {
  return _idleFps > 0 && _started && now - _lastActivity >= _idleAfter;
}

double FramePacer::Period(double now) const {
  const double idle = Idle(now) ? 1.0 / _idleFps : 0;
  return std::max(_capPeriod, idle);
}

double FramePacer::WaitSeconds(double now) const {
  if (_paused || !_started) return 0;
  return std::max(0.0, _due - now);
}
