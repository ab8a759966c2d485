// QuietStderr: while alive, whatever is written to standard error goes nowhere. It wraps calls
// into libraries that print their own diagnostics there (ALSA and OpenAL probing for a sound
// card, the display libraries probing for a server), whose failures the game reports itself in
// one line. Use it around single calls on the main thread only: it silences the whole process.
#pragma once

class QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int _saved = -1;  // the real standard error, put back on destruction
};
