// Runs the starwake program with arguments and collects its exit code and output.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "TempDir.h"

struct ProgramResult {
  int exitCode = -1;  // 128 + the signal when it was killed by one
  std::string out;    // standard output
  std::string err;    // standard error
};

/// Runs `binary` with `args` (no shell involved) and waits for it. `env` entries are
/// "NAME=value" (added, replacing any NAME the test process has) or "-NAME" (removed).
ProgramResult RunProgram(const std::string& binary, const std::vector<std::string>& args,
                         const std::vector<std::string>& env = {});

/// A program started in the background (standard input empty, output into files).
class StartedProgram {
 public:
  StartedProgram(const std::string& binary, const std::vector<std::string>& args,
                 const std::vector<std::string>& env = {});
  /// Kills it if it still runs.
  ~StartedProgram();
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  /// Standard error so far.
  std::string Err() const;
  /// Waits up to `seconds` for `needle` to appear on standard error; false if it does not.
  bool WaitForErr(const std::string& needle, double seconds) const;
  /// Sends `signal` to it.
  void Signal(int signal) const;
  /// Waits up to `seconds` for it to end. When it does not, kills it and reports exit code -1.
  ProgramResult Wait(double seconds);

 private:
  TempDir _dir;
  pid_t _pid = -1;
  bool _ended = false;
};
