// The main of the benchmark programs that drive the game: its log stays quiet, so the figures are
// all that prints.
#pragma once

#include <benchmark/benchmark.h>

#include "runtime/core/Log.h"

/// Runs the benchmarks named on the command line (all by default); 1 for an unknown option.
inline int RunQuietBenchmarks(int argc, char** argv) {
  Log::SetQuiet(true);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
