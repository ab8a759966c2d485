// CountingAllocator: replacements of the malloc family that count each block in the calling
// thread's tally (AllocationCounter.h) and hand the work to the C library's own allocator.
// Linked only into the programs that report allocations (the game and the benchmarks), never
// into the tests, so memory checkers see the C library's allocator there.
//
// operator new and delete are left to the C++ library, which calls malloc and free: counting
// here sees them all, and nothing is counted twice.
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "runtime/core/AllocationCounter.h"

// Under AddressSanitizer the sanitizer's own malloc family must stay in place: nothing is
// replaced and the programs report allocations as not counted.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STARWAKE_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define STARWAKE_UNDER_ASAN 1
#endif

#if defined(__GLIBC__) && !defined(STARWAKE_UNDER_ASAN)

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* p);

// Found by AllocationCounter::Counted().
extern const char starwake_counting_allocator;
const char starwake_counting_allocator = 1;
}

namespace {
inline void Count(size_t bytes) {
  allocations::Tally& t = allocations::detail::ThreadTally();
  ++t.count;
  t.bytes += bytes;
  if (t.trap) raise(SIGTRAP);
}
bool PowerOfTwo(size_t n) {
  return n && (n & (n - 1)) == 0;
}
}  // namespace

extern "C" {

void* malloc(size_t size) {
  Count(size);
  return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
  Count(count * size);
  return __libc_calloc(count, size);
}

void* realloc(void* p, size_t size) {
  // Shrinking or growing in place costs the heap nothing new; a move is a new block.
  void* q = __libc_realloc(p, size);
  if (q && q != p) Count(size);
  return q;
}

void free(void* p) {
  __libc_free(p);
}

void* memalign(size_t alignment, size_t size) {
  Count(size);
  return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
  Count(size);
  return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size) {
  if (!PowerOfTwo(alignment) || alignment % sizeof(void*) != 0) return EINVAL;
  Count(size);
  void* p = __libc_memalign(alignment, size);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}

void* valloc(size_t size) {
  Count(size);
  return __libc_memalign(static_cast<size_t>(sysconf(_SC_PAGESIZE)), size);
}

void* pvalloc(size_t size) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t rounded = (size + page - 1) / page * page;
  Count(rounded);
  return __libc_memalign(page, rounded ? rounded : page);
}

}  // extern "C"

#endif  // __GLIBC__ && !STARWAKE_UNDER_ASAN
