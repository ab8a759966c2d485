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
  // Slabs are never given back, as blocks are not.
  const std::size_t bytes = b * BUCKET_BYTES;
  const std::size_t count = std::max<std::size_t>(1, SLAB_BYTES / bytes);
  auto* slab = static_cast<unsigned char*>(::operator new(bytes* count));
  FreeBlock*& head = Buckets()[b];
  for (std::size_t i = count; i-- > 0;) {
    auto* block = reinterpret_cast<FreeBlock*>(slab + i * bytes);
    block->next = head;
    head = block;
  }
  return count;
}
}  // namespace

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
