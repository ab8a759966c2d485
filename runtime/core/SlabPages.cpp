#include "runtime/core/SlabPages.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <mutex>

#include "runtime/core/AllocationCounter.h"

// Under AddressSanitizer slabs stay heap blocks: its leak checker scans the heap for pointers,
// and would not look inside mapped regions.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STARWAKE_SLABS_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define STARWAKE_SLABS_UNDER_ASAN 1
#endif

#if defined(__linux__) && !defined(__EMSCRIPTEN__) && !defined(STARWAKE_SLABS_UNDER_ASAN)
#include <sys/mman.h>
#if defined(MADV_HUGEPAGE)
#define STARWAKE_SLAB_REGIONS 1
#endif
#endif

namespace slab_pages {

namespace {

constexpr std::size_t SLABS_PER_REGION = REGION_BYTES / SLAB_BYTES;
static_assert(SLABS_PER_REGION == 128, "a region's free slabs are two 64-bit masks");

std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

// Slabs that are plain heap blocks (no regions here, or none could be mapped).
void* TakeFromHeap() {
  void* slab = std::aligned_alloc(SLAB_BYTES, SLAB_BYTES);
  if (!slab) std::abort();
  return slab;
}

std::size_t s_heapSlabs = 0;

#if defined(STARWAKE_SLAB_REGIONS)

struct Region {
  std::uintptr_t base = 0;
  std::array<std::uint64_t, 2> free{~0ull, ~0ull};  // bit set: slab free
  std::size_t used = 0;
};
// Ascending base, a fixed table so keeping it never takes the heap: 4 GiB of slabs at most,
// beyond which slabs come from the heap.
constexpr std::size_t MAX_REGIONS = 2048;
std::array<Region, MAX_REGIONS> s_regions;
std::size_t s_regionCount = 0;

// The first regions stay on small pages: a crowd whose slabs fit within the small-page TLB's
// reach (2,048 entries, 8 MiB) gains nothing from huge pages, and a huge page is resident whole
// from its first touch, so a real game's few regions would hold up to 2 MiB each unused.
constexpr std::size_t SMALL_PAGE_REGIONS = 4;

// A new region mapped at a 2 MiB boundary, marked for huge pages past the first few; false when
// none could be.
bool MapRegion(std::uintptr_t& base) {
  const std::size_t span = 2 * REGION_BYTES;
  void* p = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return false;
  const auto start = reinterpret_cast<std::uintptr_t>(p);
  base = (start + REGION_BYTES - 1) & ~(REGION_BYTES - 1);
  if (base > start) munmap(p, base - start);
  const std::uintptr_t end = start + span;
  if (end > base + REGION_BYTES) {
    munmap(reinterpret_cast<void*>(base + REGION_BYTES), end - base - REGION_BYTES);
  }
  // Advice only: without it (or without transparent huge pages) the region is ordinary memory.
  if (s_regionCount >= SMALL_PAGE_REGIONS)
    madvise(reinterpret_cast<void*>(base), REGION_BYTES, MADV_HUGEPAGE);
  return true;
}

Region* AddRegion() {
  if (s_regionCount == MAX_REGIONS) return nullptr;
  std::uintptr_t base = 0;
  if (!MapRegion(base)) return nullptr;
  auto* end = s_regions.begin() + s_regionCount;
  auto* at = std::lower_bound(s_regions.begin(), end, base,
                              [](const Region& r, std::uintptr_t b) { return r.base < b; });
  std::move_backward(at, end, end + 1);
  *at = Region{};
  at->base = base;
  ++s_regionCount;
  return at;
}

Region* RegionOf(std::uintptr_t slab) {
  const std::uintptr_t base = slab & ~(REGION_BYTES - 1);
  auto* end = s_regions.begin() + s_regionCount;
  auto* at = std::lower_bound(s_regions.begin(), end, base,
                              [](const Region& r, std::uintptr_t b) { return r.base < b; });
  return at != end && at->base == base ? at : nullptr;
}

// The lowest free slab of the lowest region with one: a crowd packs into few regions, so the
// regions a later crowd leaves wholly free can go back.
void* TakeFromRegions() {
  Region* region = nullptr;
  for (std::size_t i = 0; i < s_regionCount && !region; ++i)
    if (s_regions[i].used < SLABS_PER_REGION) region = &s_regions[i];
  if (!region) region = AddRegion();
  if (!region) return nullptr;
  const std::size_t word = region->free[0] ? 0 : 1;
  const auto bit = static_cast<std::size_t>(__builtin_ctzll(region->free[word]));
  region->free[word] &= ~(1ull << bit);
  ++region->used;
  return reinterpret_cast<void*>(region->base + (word * 64 + bit) * SLAB_BYTES);
}

// Drops the pages of the free slabs of `region`, run by run.
std::size_t DropFreeSlabs(const Region& region) {
  std::size_t dropped = 0;
  for (std::size_t first = 0; first < SLABS_PER_REGION;) {
    auto isFree = [&](std::size_t s) { return (region.free[s / 64] >> (s % 64)) & 1u; };
    if (!isFree(first)) {
      ++first;
      continue;
    }
    std::size_t last = first;
    while (last < SLABS_PER_REGION && isFree(last)) ++last;
    madvise(reinterpret_cast<void*>(region.base + first * SLAB_BYTES), (last - first) * SLAB_BYTES,
            MADV_DONTNEED);
    dropped += (last - first) * SLAB_BYTES;
    first = last;
  }
  return dropped;
}

#endif  // STARWAKE_SLAB_REGIONS

}  // namespace

void* Take() {
  std::lock_guard<std::mutex> hold(Lock());
#if defined(STARWAKE_SLAB_REGIONS)
  if (void* slab = TakeFromRegions()) {
    // Mapped memory passes the C library's heap by: counted here as the block it stands for.
    allocations::CountBlock(SLAB_BYTES);
    return slab;
  }
#endif
  ++s_heapSlabs;
  return TakeFromHeap();
}

void Give(void* slab) {
  if (!slab) return;
  std::lock_guard<std::mutex> hold(Lock());
#if defined(STARWAKE_SLAB_REGIONS)
  if (Region* region = RegionOf(reinterpret_cast<std::uintptr_t>(slab))) {
    const std::size_t index = (reinterpret_cast<std::uintptr_t>(slab) - region->base) / SLAB_BYTES;
    region->free[index / 64] |= 1ull << (index % 64);
    --region->used;
    return;
  }
#endif
  --s_heapSlabs;
  std::free(slab);
}

std::size_t ReleaseFree() {
  std::lock_guard<std::mutex> hold(Lock());
  std::size_t given = 0;
#if defined(STARWAKE_SLAB_REGIONS)
  std::size_t kept = 0;
  for (std::size_t i = 0; i < s_regionCount; ++i) {
    Region& region = s_regions[i];
    if (region.used == 0) {
      munmap(reinterpret_cast<void*>(region.base), REGION_BYTES);
      given += REGION_BYTES;
      continue;
    }
    given += DropFreeSlabs(region);
    s_regions[kept++] = region;
  }
  s_regionCount = kept;
#endif
  return given;
}

Usage Held() {
  std::lock_guard<std::mutex> hold(Lock());
  Usage usage;
  usage.slabs = s_heapSlabs;
#if defined(STARWAKE_SLAB_REGIONS)
  usage.regions = s_regionCount;
  for (std::size_t i = 0; i < s_regionCount; ++i) usage.slabs += s_regions[i].used;
#endif
  return usage;
}

}  // namespace slab_pages
