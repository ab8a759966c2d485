#include "runtime/core/AllocationCounter.h"

#include <csignal>

// Defined by the counting allocator when it is linked; its address is null otherwise.
extern "C" __attribute__((weak)) const char starwake_counting_allocator;

namespace allocations {

namespace {
// Constant-initialised and in the program's own static TLS block, so the allocator can touch it
// at any time (even while the C library starts a thread) without allocating itself.
thread_local Tally t_tally;
}  // namespace

Tally& detail::ThreadTally() {
  return t_tally;
}

Tally ThisThread() {
  return t_tally;
}

void SetTrap(bool on) {
  t_tally.trap = on;
}

bool Counted() {
  return &starwake_counting_allocator != nullptr;
}

void CountBlock(std::size_t bytes) {
  if (!Counted()) return;
  ++t_tally.count;
  t_tally.bytes += bytes;
  if (t_tally.trap) raise(SIGTRAP);
}

}  // namespace allocations
