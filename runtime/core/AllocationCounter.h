// AllocationCounter: how many heap blocks the calling thread has taken, and how many bytes.
//
// The counts come from a counting allocator — replacements of malloc, calloc, realloc and the
// aligned forms, so every operator new, container and C library call is seen — linked into the
// program that wants them (the game and the benchmarks; see CountingAllocator.cpp). Elsewhere
// (the tests) the counts stay 0 and Counted() is false.
//
// Counts are per thread: the frame runs on the main thread, and the preferences writer or the
// audio mixer allocate on their own schedule, which would blur a frame's figure.
#pragma once

#include <cstddef>
#include <cstdint>

namespace allocations {

/// Heap blocks taken and the bytes asked for.
struct Tally {
  uint64_t count = 0;
  uint64_t bytes = 0;
  /// Debugging aid (see SetTrap).
  bool trap = false;
};

/// Blocks taken by the calling thread since it began (a realloc that moves counts as one).
Tally ThisThread();
/// True when the counting allocator is linked into this program.
bool Counted();
/// Debugging aid: while on, every block the calling thread takes raises SIGTRAP, so a debugger
/// stops at the allocation and shows who made it (the benchmarks turn it on for their measured
/// frames when STARWAKE_TRAP_ALLOCATIONS is set). Without a debugger the signal ends the program.
void SetTrap(bool on);
/// Counts one block of `bytes` the program took from the system past the C library's heap
/// (mapped slab storage), so the tally still sees every block; nothing when not Counted().
void CountBlock(std::size_t bytes);

/// The allocations one scope makes on its thread.
class Scope {
 public:
  Scope() : _start(ThisThread()) {}
  /// Blocks taken since the scope began.
  uint64_t count() const { return ThisThread().count - _start.count; }
  /// Bytes asked for since the scope began.
  uint64_t bytes() const { return ThisThread().bytes - _start.bytes; }

 private:
  Tally _start;
};

namespace detail {
/// The calling thread's running tally; only the counting allocator writes it.
Tally& ThreadTally();
}  // namespace detail

}  // namespace allocations
