// Runs the starwake program with arguments and collects its exit code and output.
#pragma once

#include <string>
#include <vector>

struct ProgramResult {
  int exitCode = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

/// Runs `binary` with `args` (no shell involved); `env` entries are "NAME=value" additions.
ProgramResult RunProgram(const std::string& binary, const std::vector<std::string>& args,
                         const std::vector<std::string>& env = {});
