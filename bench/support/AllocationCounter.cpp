#include "AllocationCounter.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
// Checked once at start-up: an allocation the counter does not see would make every
// allocation counter of the program read a false 0.
const bool g_checked = [] {
  bench::RequireCountingAllocator();
  return true;
}();
}  // namespace

void bench::RequireCountingAllocator() {
  // Called through a volatile pointer, so the compiler cannot pair and drop the block.
  void* (*volatile take)(size_t) = std::malloc;
  long before = Allocations();
  void* p = take(64);
  std::vector<int>* v = new std::vector<int>(16);
  long seen = Allocations() - before;
  delete v;
  std::free(p);
  if (!allocations::Counted() || seen < 1) {
    std::fprintf(stderr, "bench: the counting allocator is not linked; counts would read 0\n");
    std::exit(1);
  }
}
