/*
 * Stores frame samples up to a fixed capacity and reduces them on demand to one summary. Time
 * figures come from copies of the chosen frames' times, which may be sorted freely, while heap
 * figures are sums over every sample. Summarise leaves the samples as they were, so it can run in
 * mid-measurement.
 */
#include "runtime/platform/FrameMeter.h"

#include <algorithm>
#include <cmath>

namespace {
// Nearest-rank percentile `p` (0..100) of `values`, which it sorts.
double Percentile(std::vector<double>& values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // The rank counts from 1: of 10 values, p 50 picks the 5th smallest and p 99 gives ceil(9.9) =
  // 10, the largest. The clamp lifts the rank 0 of p 0 to 1.
  size_t rank = static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(values.size())));
  return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}
double Mean(const std::vector<double>& values) {
  double sum = 0;
  for (double v : values) sum += v;
  return values.empty() ? 0 : sum / static_cast<double>(values.size());
}
}  // namespace

FrameMeter::FrameMeter(size_t capacity) : _capacity(capacity) {
  _samples.reserve(capacity);
}

void FrameMeter::Add(const FrameSample& sample) {
  if (_samples.size() < _capacity) _samples.push_back(sample);
}

FrameSummary FrameMeter::Summarise() const {
  FrameSummary s;
  s.frames = _samples.size();
  if (_samples.empty()) return s;
  for (const FrameSample& f : _samples) s.frozenFrames += f.frozen ? 1 : 0;
  // Keeping all frames when all are frozen means sim and draw are never empty below, which
  // dereferencing max_element relies on.
  const bool allFrozen = s.frozenFrames == s.frames;
  std::vector<double> sim, draw;
  double allocations = 0, bytes = 0, drawAllocations = 0, drawBytes = 0;
  for (const FrameSample& f : _samples) {
    if (!f.frozen || allFrozen) {
      sim.push_back(f.simMs);
      draw.push_back(f.drawMs);
    }
    allocations += static_cast<double>(f.allocations);
    bytes += static_cast<double>(f.bytes);
    drawAllocations += static_cast<double>(f.drawAllocations);
    drawBytes += static_cast<double>(f.drawBytes);
    if (f.allocations) ++s.framesAllocating;
  }
  const double n = static_cast<double>(_samples.size());
  s.simMeanMs = Mean(sim);
  s.drawMeanMs = Mean(draw);
  s.simMaxMs = *std::max_element(sim.begin(), sim.end());
  s.simMedianMs = Percentile(sim, 50);
  s.simP99Ms = Percentile(sim, 99);
  s.drawMedianMs = Percentile(draw, 50);
  s.drawP99Ms = Percentile(draw, 99);
  s.allocationsPerFrame = allocations / n;
  s.bytesPerFrame = bytes / n;
  s.drawAllocationsPerFrame = drawAllocations / n;
  s.drawBytesPerFrame = drawBytes / n;
  return s;
}
