#include "runtime/core/Object.h"

#include <array>
#include <cstdlib>
#include <new>

namespace detail {
// Never destroyed: objects held by other statics (template prototypes) die at exit after any
// ordinary static would, and still need their slots.
std::vector<HandleSlot>& HandleTable() {
  static auto* table = new std::vector<HandleSlot>(1);
  return *table;
}
}  // namespace detail

namespace {
std::vector<uint32_t>& FreeSlots() {
  static auto* slots = new std::vector<uint32_t>();
  return *slots;
}

// Buckets of 16 bytes up to 8 KiB (particle emitters carry their particles inline); larger
// objects go straight to the heap.
constexpr std::size_t BUCKET_BYTES = 16;
constexpr std::size_t BUCKET_COUNT = 512;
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

void* Object::operator new(std::size_t size) {
  std::size_t b = BucketOf(size);
  if (b >= BUCKET_COUNT) return ::operator new(size);
  FreeBlock*& head = Buckets()[b];
  if (head) {
    FreeBlock* block = head;
    head = block->next;
    return block;
  }
  return ::operator new(b* BUCKET_BYTES);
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
