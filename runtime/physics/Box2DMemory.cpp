// Box2DMemory: the memory Box2D asks for outside its own small-block pools — the island and
// contact-solver arrays a step takes from its stack allocator once a crowd outgrows the stack's
// 100 KB, the broad phase's growing node arrays — recycled instead of going back to the heap.
// Box2D routes every such block through b2Alloc_Default and b2Free_Default (its documented hook
// for a custom allocator); these definitions take the place of the library's own. Blocks are
// kept by power-of-two size on the thread that freed them, so a busy world's steps stop
// allocating once every size has been seen.
//
// The browser build links Box2D statically, where these definitions would clash with the
// library's own: there Box2D keeps its plain allocator.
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
// The header before each block: its size class, and room to keep the block 16-byte aligned.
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

}  // namespace

void* b2Alloc_Default(int32 size) {
  const size_t bytes = static_cast<size_t>(size > 0 ? size : 1) + sizeof(Header);
  const int shift = ShiftFor(bytes);
  Header* h = nullptr;
  if (shift <= MAX_SHIFT && t_free[static_cast<size_t>(shift)]) {
    FreeBlock*& head = t_free[static_cast<size_t>(shift)];
    h = reinterpret_cast<Header*>(head);
    head = head->next;
  } else {
    h = static_cast<Header*>(std::malloc(shift <= MAX_SHIFT ? size_t{1} << shift : bytes));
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
  auto* block = reinterpret_cast<FreeBlock*>(h);
  FreeBlock*& head = t_free[static_cast<size_t>(h->shift)];
  block->next = head;
  head = block;
}

#endif  // !__EMSCRIPTEN__
