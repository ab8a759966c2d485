// FramePacer: the real step of each frame of a windowed loop, from wall-clock readings. While the
// game is in the background (its window minimised) no frame runs, and the time spent there is
// not handed to the first frame back: the game resumes where it stood.
#pragma once

#include <optional>

class FramePacer {
 public:
  /// Real seconds since the previous frame for a frame starting at wall time `now` (seconds of
  /// any steady clock), or nothing while paused: then no frame should run. The first frame, and
  /// the first after a pause, get the time since the pacer started or resumed.
  std::optional<double> Next(double now);
  /// Sends the game to the background, or brings it back, at wall time `now`.
  void SetPaused(bool paused, double now);
  bool paused() const { return _paused; }

 private:
  bool _paused = false;
  bool _started = false;
  double _last = 0;
};
