// FramePacer: the real step of each frame of a windowed loop, from wall-clock readings, and how
// long the loop should wait before the next one. While the game is in the background (its
// window minimised) no frame runs, and the time spent there is not handed to the first frame
// back: the game resumes where it stood.
//
// A frame cap keeps the loop from drawing faster than the player asked (screens without vsync
// would otherwise get as many frames as the machine can draw). A calm screen left alone (the
// home screen with no input for a while) may ask for a lower idle rate; any input brings the
// full rate back at once.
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

  /// At most `fps` frames a second (0: no cap). With `vsync` the cap lets a frame start a little
  /// early, so at the screen's own rate it never makes a frame miss the refresh vsync waits for.
  void SetFrameCap(int fps, bool vsync);
  /// The rate the loop drops to once nothing happened for `afterSeconds` (0 fps: never idle).
  void SetIdleRate(int fps, double afterSeconds);
  /// Something happened at wall time `now` (input, a resize) that the player should see at the
  /// full rate.
  void NoteActivity(double now);
  /// Whether the loop runs at its idle rate at wall time `now`.
  bool Idle(double now) const;
  /// Seconds from wall time `now` until the next frame may start (0 when it is due).
  double WaitSeconds(double now) const;

 private:
  double Period(double now) const;

  bool _paused = false;
  bool _started = false;
  double _last = 0;
  double _due = 0;  // earliest start of the next frame
  double _capPeriod = 0;
  int _idleFps = 0;
  double _idleAfter = 0;
  double _lastActivity = 0;
};
