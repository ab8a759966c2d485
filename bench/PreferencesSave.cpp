// PreferencesSave: what a frame pays when the preferences store saves — the frame that hands a
// snapshot of a store of 60 values to the background writer, against the synchronous Save the
// frame would otherwise wait for (write, fsync, rename). The promise: the frame's share is a
// small fraction of a millisecond.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "runtime/prefs/Preferences.h"

namespace {

std::filesystem::path TempFile() {
  std::string dir = (std::filesystem::temp_directory_path() / "starwake-bench-XXXXXX").string();
  return std::filesystem::path(::mkdtemp(dir.data())) / "preferences.json";
}

void Fill(Preferences& prefs) {
  for (int i = 0; i < 60; ++i)
    prefs.SetString("KEY" + std::to_string(i), "value " + std::to_string(i));
}

// One frame with a change due for writing: Tick encodes and hands it over.
void BM_TickThatSaves(benchmark::State& state) {
  const std::filesystem::path file = TempFile();
  {
    Preferences prefs(file);
    Fill(prefs);
    int n = 0;
    for (auto _ : state) {
      state.PauseTiming();
      prefs.WaitForWrites();
      prefs.SetInt("n", ++n);
      state.ResumeTiming();
      prefs.Tick(1.0);  // past the save delay: this frame starts the write
    }
  }
  std::filesystem::remove_all(file.parent_path());
}
BENCHMARK(BM_TickThatSaves)->Unit(benchmark::kMicrosecond);

// The same save made on the frame's thread.
void BM_SynchronousSave(benchmark::State& state) {
  const std::filesystem::path file = TempFile();
  {
    Preferences prefs(file);
    Fill(prefs);
    int n = 0;
    for (auto _ : state) {
      prefs.SetInt("n", ++n);
      prefs.Save();
    }
  }
  std::filesystem::remove_all(file.parent_path());
}
BENCHMARK(BM_SynchronousSave)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
