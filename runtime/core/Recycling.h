// Recycling: storage that comes back instead of going to the heap, for the things a busy frame
// makes and drops by the hundred.
//
//   RecyclingAllocator<T>  an allocator whose single-object blocks return to a free list of
//                          their size (std::allocate_shared with it recycles the shared block
//                          of a timer or a stat map)
//   VectorStore<T>         the buffers of vectors that are done (a destroyed component's
//                          fields), handed to vectors about to be filled (a new copy's fields)
//
// Both keep what they hold per thread; a store keeps at most VectorStore<T>::LIMIT buffers, until
// ReleaseKeptBuffers hands every store's buffers back (between games, when the crowd is gone).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

#include "runtime/core/SlabPages.h"

namespace detail {
/// The functions emptying this thread's buffer stores, one per element type in use (a fixed
/// table: registering a store never takes the heap).
struct KeptBufferStores {
  static constexpr std::size_t MAX = 128;
  std::array<void (*)(), MAX> release{};
  std::size_t count = 0;
};
inline KeptBufferStores& BufferStores() {
  static thread_local KeptBufferStores stores;
  return stores;
}
/// Free blocks of one size, per thread.
template <std::size_t Size>
struct FreeBlocks {
  struct Block {
    Block* next;
  };
  static Block*& Head() {
    static thread_local Block* head = nullptr;
    return head;
  }
};
}  // namespace detail

template <class T>
struct RecyclingAllocator {
  using value_type = T;

  RecyclingAllocator() = default;
  template <class U>
  RecyclingAllocator(const RecyclingAllocator<U>&) {}

  /// One object comes from the free list of its size when there is one.
  T* allocate(std::size_t n) {
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "over-aligned type");
    if (n == 1) {
      using Blocks = detail::FreeBlocks<Padded()>;
      auto*& head = Blocks::Head();
      if (!head) Refill();
      void* block = head;
      head = head->next;
      return static_cast<T*>(block);
    }
    return static_cast<T*>(::operator new(n * sizeof(T)));
  }
  /// One object goes back to the free list of its size.
  void deallocate(T* p, std::size_t n) noexcept {
    if (n != 1) {
      ::operator delete(p);
      return;
    }
    using Blocks = detail::FreeBlocks<Padded()>;
    auto* block = reinterpret_cast<typename Blocks::Block*>(p);
    block->next = Blocks::Head();
    Blocks::Head() = block;
  }
  template <class U>
  bool operator==(const RecyclingAllocator<U>&) const {
    return true;
  }

 private:
  // Room for the free-list link too, and every block of a slab aligned as the heap's are.
  static constexpr std::size_t Padded() {
    constexpr std::size_t align = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
    constexpr std::size_t size = sizeof(T) < sizeof(void*) ? sizeof(void*) : sizeof(T);
    return (size + align - 1) / align * align;
  }
  // An empty free list gets a slab of blocks at once, so a growing crowd (timers, stat maps)
  // takes the heap once per slab rather than once per object. Slabs are never given back, as
  // blocks are not.
  static void Refill() {
    using Blocks = detail::FreeBlocks<Padded()>;
    constexpr std::size_t SLAB_BYTES = slab_pages::SLAB_BYTES;
    constexpr std::size_t count = SLAB_BYTES / Padded() > 0 ? SLAB_BYTES / Padded() : 1;
    unsigned char* slab = nullptr;
    if constexpr (Padded() <= SLAB_BYTES)
      slab = static_cast<unsigned char*>(slab_pages::Take());
    else
      slab = static_cast<unsigned char*>(::operator new(Padded()));
    for (std::size_t i = count; i-- > 0;) {
      auto* block = reinterpret_cast<typename Blocks::Block*>(slab + i * Padded());
      block->next = Blocks::Head();
      Blocks::Head() = block;
    }
  }
};

/// Hands the buffers every VectorStore of this thread keeps back to the heap. For moments between
/// games, never a frame's work.
inline void ReleaseKeptBuffers() {
  detail::KeptBufferStores& stores = detail::BufferStores();
  for (std::size_t i = 0; i < stores.count; ++i) stores.release[i]();
}

template <class T>
class VectorStore {
 public:
  /// Buffers kept per element type, size class and thread.
  static constexpr std::size_t LIMIT = 1024;

  /// Takes `v`'s buffer (its elements are destroyed first); `v` is left empty.
  static void Put(std::vector<T>& v) {
    if (v.capacity() == 0) return;
    v.clear();
    std::vector<std::vector<T>>& spares = Spares()[ClassOf(v.capacity())];
    // A class given room for more by Reserve keeps that many.
    if (spares.size() >= std::max(LIMIT, spares.capacity())) return;
    // The list of spares gets room for a busy scene's worth at once, so handing buffers back
    // rarely grows it.
    if (spares.capacity() == 0) spares.reserve(LIMIT / 4);
    spares.push_back(std::move(v));
    v = std::vector<T>();
  }
  /// Keeps at least `count` free buffers with room for `atLeast` elements, taking them from the
  /// heap now, and lets their class keep that many handed back (beyond LIMIT): lists of a crowd
  /// larger than LIMIT that come and go by the hundred then are never freed and taken again.
  static void Reserve(std::size_t atLeast, std::size_t count) {
    if (atLeast == 0 || count == 0) return;
    const std::size_t room = Rounded(atLeast);
    std::vector<std::vector<T>>& spares = Spares()[ClassOf(room)];
    // Room for all it may keep, so handing buffers back never grows the list mid-game.
    spares.reserve(std::max(count, LIMIT));
    std::size_t fit = 0;
    for (const std::vector<T>& v : spares) fit += v.capacity() >= atLeast ? 1 : 0;
    for (; fit < count; ++fit) {
      std::vector<T> v;
      v.reserve(room);
      spares.push_back(std::move(v));
    }
  }
  /// Gives the empty `v` a kept buffer of at least `atLeast` elements, if one is kept; true if
  /// it did.
  static bool Take(std::vector<T>& v, std::size_t atLeast) {
    std::vector<std::vector<T>>* classes = Spares();
    // Small buffers are kept by their exact size, so every one of a class fits a request of
    // that size; larger ones by powers of two, where a class may hold buffers smaller than the
    // request and is searched from its newest. A larger class serves when its own is empty.
    const std::size_t first = ClassOf(atLeast);
    for (std::size_t c = first; c < CLASSES; ++c) {
      std::vector<std::vector<T>>& spares = classes[c];
      for (std::size_t i = spares.size(), looks = 0; i-- > 0 && looks < 8; ++looks) {
        if (spares[i].capacity() < atLeast) continue;
        v.swap(spares[i]);
        spares[i].swap(spares.back());
        spares.pop_back();
        return true;
      }
    }
    return false;
  }
  /// Gives the empty `v` room for `atLeast` elements: a kept buffer when one fits, else a new
  /// one. Small new buffers are rounded up to a power of two, so the lists of one field that
  /// hold 1, 2 or 3 elements (a ship's turrets) share their buffers: the busiest size of the
  /// moment then never runs out while others lie unused.
  static void Fit(std::vector<T>& v, std::size_t atLeast) {
    if (atLeast == 0 || v.capacity() >= atLeast || Take(v, atLeast)) return;
    v.reserve(Rounded(atLeast));
  }
  /// Gives `v` room for `atLeast` elements: its own buffer when large enough, else a fitted one,
  /// its own handed back for another list (its elements go with it).
  static void Ensure(std::vector<T>& v, std::size_t atLeast) {
    if (v.capacity() >= atLeast) return;
    Put(v);
    Fit(v, atLeast);
  }

 private:
  // Capacities below EXACT have a class each; then one class per power of two.
  static constexpr std::size_t EXACT = 16;
  static constexpr std::size_t CLASSES = EXACT + 20;
  // The capacity a new buffer for `atLeast` elements is made with (see Fit).
  static std::size_t Rounded(std::size_t atLeast) {
    std::size_t room = atLeast;
    if (atLeast <= EXACT)
      for (room = 4; room < atLeast;) room *= 2;
    return room;
  }
  static std::size_t ClassOf(std::size_t n) {
    if (n < EXACT) return n;
    std::size_t c = EXACT;
    for (std::size_t room = EXACT * 2; c + 1 < CLASSES && room <= n; room *= 2) ++c;
    return c;
  }
  // Never destroyed: templates cached in statics hand their buffers back at exit, after the
  // thread's own storage would be gone.
  static std::vector<std::vector<T>>* Spares() {
    static thread_local auto* spares = Register(new std::vector<std::vector<T>>[CLASSES]);
    return spares;
  }
  static std::vector<std::vector<T>>* Register(std::vector<std::vector<T>>* spares) {
    detail::KeptBufferStores& stores = detail::BufferStores();
    if (stores.count < stores.release.size()) stores.release[stores.count++] = &Release;
    return spares;
  }
  static void Release() {
    std::vector<std::vector<T>>* classes = Spares();
    for (std::size_t c = 0; c < CLASSES; ++c) std::vector<std::vector<T>>().swap(classes[c]);
  }
};
