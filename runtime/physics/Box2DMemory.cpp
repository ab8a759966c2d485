// Box2DMemory: the memory Box2D asks for outside its own small-block pools — the island and
// contact-solver arrays a step takes from its stack allocator once a crowd outgrows the stack's
// 100 KB, the broad phase's growing node arrays, the block allocator's 16 KiB chunks — recycled
// instead of going back to the heap. Box2D routes every such block through b2Alloc_Default and
// b2Free_Default (its documented hook for a custom allocator); these definitions take the place
// of the library's own. Blocks are kept by power-of-two payload size on the thread that freed
// them (a header before each, outside the payload, so a 16 KiB chunk takes 16 KiB and a little),
// so a busy world's steps stop allocating once every size has been seen; Reserve makes blocks
// ready before they are first needed.
//
// The browser build links Box2D statically, where these definitions would clash with the
// library's own: there Box2D keeps its plain allocator.
#include "runtime/physics/Box2DMemory.h"

#if !defined(__EMSCRIPTEN__)
#include <box2d/b2_settings.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Blocks of up to 2^MAX_SHIFT bytes are kept; larger ones go straight to the heap.
constexpr int MIN_SHIFT = 6;
constexpr int MAX_SHIFT = 26;
// The header before each block's payload: its size class, and room to keep the payload 16-byte
// aligned.
struct alignas(16) Header {
  int32_t shift;
};
struct FreeBlock {
  FreeBlock* next;
};

thread_local std::array<FreeBlock*, MAX_SHIFT + 1> t_free{};

int ShiftFor(size_t bytes) {
  int shift = MIN_SHIFT;
  while ((size_t{1} << shift) < bytes) ++shift;
  return shift;
}

// Bytes malloc is asked for a block of class `shift`: the payload and its header.
size_t BlockBytes(int shift) {
  return (size_t{1} << shift) + sizeof(Header);
}

Header* NewBlock(int shift) {
  return static_cast<Header*>(std::malloc(BlockBytes(shift)));
}

void Keep(Header* h) {
  auto* block = reinterpret_cast<FreeBlock*>(h);
  FreeBlock*& head = t_free[static_cast<size_t>(h->shift)];
  block->next = head;
  head = block;
}

}  // namespace

void* b2Alloc_Default(int32 size) {
  const size_t bytes = static_cast<size_t>(size > 0 ? size : 1);
  const int shift = ShiftFor(bytes);
  Header* h = nullptr;
  if (shift <= MAX_SHIFT && t_free[static_cast<size_t>(shift)]) {
    FreeBlock*& head = t_free[static_cast<size_t>(shift)];
    h = reinterpret_cast<Header*>(head);
    head = head->next;
  } else {
    h = shift <= MAX_SHIFT ? NewBlock(shift)
                           : static_cast<Header*>(std::malloc(bytes + sizeof(Header)));
    if (!h) return nullptr;
  }
  h->shift = shift;
  return h + 1;
}

void b2Free_Default(void* mem) {
  if (!mem) return;
  Header* h = static_cast<Header*>(mem) - 1;
  if (h->shift > MAX_SHIFT) {
    std::free(h);
    return;
  }
  Keep(h);
}

void box2d_memory::Reserve(size_t bytes, size_t count) {
  const int shift = ShiftFor(bytes > 0 ? bytes : 1);
  if (shift > MAX_SHIFT) return;
  for (size_t kept = Kept(bytes); kept < count; ++kept) {
    Header* h = NewBlock(shift);
    if (!h) return;
    h->shift = shift;
    Keep(h);
  }
}

size_t box2d_memory::Kept(size_t bytes) {
  const int shift = ShiftFor(bytes > 0 ? bytes : 1);
  if (shift > MAX_SHIFT) return 0;
  size_t n = 0;
  for (const FreeBlock* b = t_free[static_cast<size_t>(shift)]; b; b = b->next) ++n;
  return n;
}

size_t box2d_memory::Release() {
  size_t bytes = 0;
  for (int shift = MIN_SHIFT; shift <= MAX_SHIFT; ++shift) {
    FreeBlock*& head = t_free[static_cast<size_t>(shift)];
    while (head) {
      FreeBlock* block = head;
      head = head->next;
      std::free(block);
      bytes += BlockBytes(shift);
    }
  }
  return bytes;
}

#else  // __EMSCRIPTEN__

void box2d_memory::Reserve(size_t, size_t) {}

size_t box2d_memory::Release() {
  return 0;
}

size_t box2d_memory::Kept(size_t) {
  return 0;
}

#endif  // !__EMSCRIPTEN__
