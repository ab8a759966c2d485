// FrameMeter: per-frame figures of a measured run — simulation and drawing milliseconds, heap
// blocks and bytes — kept in storage reserved up front, so recording a frame allocates nothing,
// and summarised as medians, 99th percentiles and means at the end. Stopwatch reads the
// monotonic clock for it; nothing in the simulation reads either.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

/// Milliseconds since it was made or last restarted, on the monotonic clock.
class Stopwatch {
 public:
  Stopwatch() : _start(Clock::now()) {}
  /// Starts counting again from now.
  void Restart() { _start = Clock::now(); }
  /// Milliseconds since the start.
  double Ms() const {
    return std::chrono::duration<double, std::milli>(Clock::now() - _start).count();
  }

 private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point _start;
};

/// One frame's figures.
struct FrameSample {
  /// Everything the frame does but drawing, milliseconds.
  double simMs = 0;
  /// Drawing and presenting, milliseconds (0 when the frame was not drawn).
  double drawMs = 0;
  /// Heap blocks and bytes the frame's simulation took on the game's thread.
  uint64_t allocations = 0;
  uint64_t bytes = 0;
  /// Heap blocks and bytes its drawing took, counted apart: the renderer's library is not ours.
  uint64_t drawAllocations = 0;
  uint64_t drawBytes = 0;
  /// The game clock stood still through the frame (a menu held the world at time scale 0):
  /// its times measure the menu, not the simulation, and are left out of the time figures.
  bool frozen = false;
};

/// The figures of a run, summarised. The times are those of the frames not frozen (of every
/// frame when all were); the heap figures are those of every frame.
struct FrameSummary {
  size_t frames = 0;
  /// Frames in which the world was held still.
  size_t frozenFrames = 0;
  double simMedianMs = 0, simP99Ms = 0, simMeanMs = 0, simMaxMs = 0;
  double drawMedianMs = 0, drawP99Ms = 0, drawMeanMs = 0;
  double allocationsPerFrame = 0, bytesPerFrame = 0;
  double drawAllocationsPerFrame = 0, drawBytesPerFrame = 0;
  /// Frames whose simulation took at least one heap block.
  size_t framesAllocating = 0;
};

class FrameMeter {
 public:
  /// Room for `capacity` frames; later frames are not recorded.
  explicit FrameMeter(size_t capacity);

  /// Records one frame (nothing past the capacity). Allocates nothing.
  void Add(const FrameSample& sample);
  /// Frames recorded.
  size_t frames() const { return _samples.size(); }
  const std::vector<FrameSample>& samples() const { return _samples; }
  /// Forgets every frame, keeping the storage.
  void Clear() { _samples.clear(); }
  /// Medians, 99th percentiles (nearest rank) and means of what was recorded.
  FrameSummary Summarise() const;

 private:
  std::vector<FrameSample> _samples;
  size_t _capacity;
};
