// Heap allocations made by this process, counted by a global operator new replacement linked into
// every benchmark program. Benchmarks read the count around the code they promise keeps off the
// heap and report the difference as a counter, so a regression shows at once.
#pragma once

namespace bench {

/// operator new calls since the program started.
long Allocations();

/// Allocations made while this object lived (reads the running difference).
class AllocationScope {
 public:
  AllocationScope() : _start(Allocations()) {}
  long count() const { return Allocations() - _start; }

 private:
  long _start;
};

}  // namespace bench
