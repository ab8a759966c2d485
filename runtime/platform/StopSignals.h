// StopSignals: SIGINT and SIGTERM as a request to end the run. The program installs the handlers
// once, before anything opens SDL (which is told to leave these signals alone: it would turn them
// into a quit event that only a window's loop reads); both frame loops look at Received() every
// frame and end the run as they always do — summary printed, preferences saved. A second signal
// of the same kind ends the process at once, for a run that no longer answers.
#pragma once

class StopSignals {
 public:
  /// Installs the handlers (again is harmless).
  static void Install();
  /// The signal that asked the run to end, or 0.
  static int Received();
};
