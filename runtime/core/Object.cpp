#include "runtime/core/Object.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>

namespace {
std::vector<uint32_t>& FreeSlots() {
  static auto* slots = new std::vector<uint32_t>();
  return *slots;
}

// Buckets of 16 bytes up to 8 KiB (particle emitters carry their particles inline); larger
// objects go straight to the heap.
constexpr std::size_t BUCKET_BYTES = 16;
constexpr std::size_t BUCKET_COUNT = 512;
// Bytes of blocks an empty bucket is refilled with.
constexpr std::size_t SLAB_BYTES = 16 * 1024;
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
// Each slab starts with a link to the bucket's previous slab, so wholly free slabs can be
// handed back without a list that grows as slabs are taken. Padded to keep blocks aligned.
struct alignas(std::max_align_t) SlabHeader {
  SlabHeader* next;
};
std::array<SlabHeader*, BUCKET_COUNT>& Slabs() {
  static std::array<SlabHeader*, BUCKET_COUNT> slabs{};
  return slabs;
}
std::size_t BlocksPerSlab(std::size_t b) {
  return std::max<std::size_t>(1, SLAB_BYTES / (b * BUCKET_BYTES));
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
  auto* header = static_cast<SlabHeader*>(::operator new(sizeof(SlabHeader) + bytes * count));
  header->next = Slabs()[b];
  Slabs()[b] = header;
  auto* slab = reinterpret_cast<unsigned char*>(header + 1);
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
  if (!Slabs()[b] || !Buckets()[b]) return 0;
  std::vector<unsigned char*> slabs;
  for (SlabHeader* h = Slabs()[b]; h; h = h->next)
    slabs.push_back(reinterpret_cast<unsigned char*>(h));
  std::sort(slabs.begin(), slabs.end());
  const std::size_t bytes = b * BUCKET_BYTES * BlocksPerSlab(b);
  // Free blocks counted per slab (the slab starting at or before each block holds it).
  std::vector<std::size_t> free(slabs.size(), 0);
  auto slabOf = [&](const FreeBlock* f) {
    auto* p = reinterpret_cast<const unsigned char*>(f);
    return static_cast<std::size_t>(std::upper_bound(slabs.begin(), slabs.end(), p) -
                                    slabs.begin() - 1);
  };
  for (const FreeBlock* f = Buckets()[b]; f; f = f->next) ++free[slabOf(f)];
  std::size_t given = 0;
  for (std::size_t i = 0; i < slabs.size(); ++i)
    if (free[i] == BlocksPerSlab(b)) given += bytes;
  if (given == 0) return 0;
  FreeBlock** link = &Buckets()[b];
  while (*link) {
    if (free[slabOf(*link)] == BlocksPerSlab(b))
      *link = (*link)->next;
    else
      link = &(*link)->next;
  }
  // The kept slabs are linked again in address order.
  SlabHeader* head = nullptr;
  for (std::size_t i = slabs.size(); i-- > 0;) {
    auto* h = reinterpret_cast<SlabHeader*>(slabs[i]);
    if (free[i] == BlocksPerSlab(b)) {
      ::operator delete(h);
      continue;
    }
    h->next = head;
    head = h;
  }
  Slabs()[b] = head;
  return given;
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
