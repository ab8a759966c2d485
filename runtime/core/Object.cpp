#include "runtime/core/Object.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>

#include "runtime/core/SlabPages.h"

namespace {
std::vector<uint32_t>& FreeSlots() {
  static auto* slots = new std::vector<uint32_t>();
  return *slots;
}

// Buckets of 16 bytes up to 8 KiB (particle emitters carry their particles inline); larger
// objects go straight to the heap.
constexpr std::size_t BUCKET_BYTES = 16;
constexpr std::size_t BUCKET_COUNT = 512;
// Every bucket is refilled a slab at a time. A slab holds blocks of one bucket only, and is found
// from any of its blocks by rounding the address down, so no slab needs a header or a list.
constexpr std::size_t SLAB_BYTES = slab_pages::SLAB_BYTES;
static_assert((BUCKET_COUNT - 1) * BUCKET_BYTES <= SLAB_BYTES, "a slab holds a block or more");
struct FreeBlock {
  FreeBlock* next;
};
std::array<FreeBlock*, BUCKET_COUNT>& Buckets() {
  static std::array<FreeBlock*, BUCKET_COUNT> buckets{};
  return buckets;
}
std::size_t BucketOf(std::size_t size) {
  return (size + BUCKET_BYTES - 1) / BUCKET_BYTES;
}
std::size_t BlocksPerSlab(std::size_t b) {
  return SLAB_BYTES / (b * BUCKET_BYTES);
}
std::uintptr_t SlabOf(const FreeBlock* f) {
  return reinterpret_cast<std::uintptr_t>(f) & ~static_cast<std::uintptr_t>(SLAB_BYTES - 1);
}
}  // namespace

Object::Object() {
  AcquireHandle();
}

Object::~Object() {
  ReleaseHandle();
}

void Object::AcquireHandle() {
  auto& table = detail::HandleTable();
  auto& free = FreeSlots();
  if (!free.empty()) {
    _slot = free.back();
    free.pop_back();
  } else {
    _slot = static_cast<uint32_t>(table.size());
    table.push_back({});
  }
  table[_slot].target = this;
  _generation = table[_slot].generation;
}

void Object::ReleaseHandle() {
  if (_slot == 0) return;
  auto& slot = detail::HandleTable()[_slot];
  slot.target = nullptr;
  if (++slot.generation == 0) slot.generation = 1;
  FreeSlots().push_back(_slot);
  _slot = 0;
}

namespace {
// Puts one slab's worth of blocks of bucket `b` on its free list; returns how many.
std::size_t AddSlab(std::size_t b) {
  const std::size_t bytes = b * BUCKET_BYTES;
  const std::size_t count = BlocksPerSlab(b);
  auto* slab = static_cast<unsigned char*>(slab_pages::Take());
  FreeBlock*& head = Buckets()[b];
  for (std::size_t i = count; i-- > 0;) {
    auto* block = reinterpret_cast<FreeBlock*>(slab + i * bytes);
    block->next = head;
    head = block;
  }
  return count;
}

// Hands back bucket `b`'s slabs whose every block is free; the other free blocks stay listed in
// their order. Returns the bytes given back.
std::size_t ReleaseBucket(std::size_t b) {
  if (!Buckets()[b]) return 0;
  // Free blocks counted per slab.
  std::vector<std::uintptr_t> slabs;
  for (const FreeBlock* f = Buckets()[b]; f; f = f->next) slabs.push_back(SlabOf(f));
  std::sort(slabs.begin(), slabs.end());
  std::vector<std::uintptr_t> free;  // slabs with every block free, ascending
  for (std::size_t i = 0; i < slabs.size();) {
    std::size_t j = i;
    while (j < slabs.size() && slabs[j] == slabs[i]) ++j;
    if (j - i == BlocksPerSlab(b)) free.push_back(slabs[i]);
    i = j;
  }
  if (free.empty()) return 0;
  auto whollyFree = [&](const FreeBlock* f) {
    return std::binary_search(free.begin(), free.end(), SlabOf(f));
  };
  FreeBlock** link = &Buckets()[b];
  while (*link) {
    if (whollyFree(*link))
      *link = (*link)->next;
    else
      link = &(*link)->next;
  }
  for (std::uintptr_t slab : free) slab_pages::Give(reinterpret_cast<void*>(slab));
  return free.size() * SLAB_BYTES;
}
}  // namespace

std::size_t Object::ReleaseFreeSlabs() {
  std::size_t given = 0;
  for (std::size_t b = 1; b < BUCKET_COUNT; ++b) given += ReleaseBucket(b);
  return given;
}

void* Object::operator new(std::size_t size) {
  std::size_t b = BucketOf(size);
  if (b >= BUCKET_COUNT) return ::operator new(size);
  FreeBlock*& head = Buckets()[b];
  // An empty bucket gets a slab of blocks at once, so a growing scene takes the heap once per
  // slab rather than once per object.
  if (!head) AddSlab(b);
  FreeBlock* block = head;
  head = block->next;
  return block;
}

void Object::ReserveBlocks(std::size_t size, std::size_t count) {
  const std::size_t b = BucketOf(size);
  if (b == 0 || b >= BUCKET_COUNT) return;
  std::size_t free = 0;
  for (const FreeBlock* f = Buckets()[b]; f && free < count; f = f->next) ++free;
  while (free < count) free += AddSlab(b);
}

void Object::operator delete(void* p, std::size_t size) noexcept {
  if (!p) return;
  std::size_t b = BucketOf(size);
  if (b >= BUCKET_COUNT) {
    ::operator delete(p);
    return;
  }
  auto* block = static_cast<FreeBlock*>(p);
  block->next = Buckets()[b];
  Buckets()[b] = block;
}
