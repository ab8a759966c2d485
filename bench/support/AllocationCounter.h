// The benchmarks' view of the counting allocator (runtime/core/AllocationCounter.h), linked into
// every benchmark program: it counts the whole malloc family on the benchmark's thread, so
// operator new, containers and C library calls all show. Benchmarks read the count around the
// code they promise keeps off the heap and report the difference as a counter, so a regression
// shows at once.
#pragma once

#include "runtime/core/AllocationCounter.h"

namespace bench {

/// Heap blocks the calling thread has taken since it began.
inline long Allocations() {
  return static_cast<long>(allocations::ThisThread().count);
}
/// Bytes the calling thread has asked the heap for since it began.
inline long AllocatedBytes() {
  return static_cast<long>(allocations::ThisThread().bytes);
}

/// Allocations made while this object lived (reads the running difference).
class AllocationScope {
 public:
  AllocationScope() : _start(Allocations()) {}
  long count() const { return Allocations() - _start; }

 private:
  long _start;
};

/// Refuses to run when the counting allocator is missing, so no counter reads a false 0.
void RequireCountingAllocator();

}  // namespace bench
