// Recycling: storage that comes back instead of going to the heap, for the things a busy frame
// makes and drops by the hundred.
//
//   RecyclingAllocator<T>  an allocator whose single-object blocks return to a free list of
//                          their size (std::allocate_shared with it recycles the shared block
//                          of a timer or a stat map)
//   VectorStore<T>         the buffers of vectors that are done (a destroyed component's
//                          fields), handed to vectors about to be filled (a new copy's fields)
//
// Both keep what they hold per thread, for the life of the program; a store keeps at most
// VectorStore<T>::LIMIT buffers.
#pragma once

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace detail {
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
      auto*& head = detail::FreeBlocks<Padded()>::Head();
      if (head) {
        void* block = head;
        head = head->next;
        return static_cast<T*>(block);
      }
      return static_cast<T*>(::operator new(Padded()));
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
  // Room for the free-list link too.
  static constexpr std::size_t Padded() { return sizeof(T) < sizeof(void*) ? sizeof(void*) : sizeof(T); }
};

template <class T>
class VectorStore {
 public:
  /// Buffers kept per element type and thread.
  static constexpr std::size_t LIMIT = 4096;

  /// Takes `v`'s buffer (its elements are destroyed first); `v` is left empty.
  static void Put(std::vector<T>& v) {
    if (v.capacity() == 0) return;
    v.clear();
    std::vector<std::vector<T>>& spares = Spares();
    if (spares.size() >= LIMIT) return;
    spares.push_back(std::move(v));
    v = std::vector<T>();
  }
  /// Gives the empty `v` a kept buffer of at least `atLeast` elements, if a recent one is that
  /// large; true if it did.
  static bool Take(std::vector<T>& v, std::size_t atLeast) {
    std::vector<std::vector<T>>& spares = Spares();
    // The last few kept: buffers of one template's field come and go together.
    for (std::size_t i = spares.size(), looked = 0; i-- > 0 && looked < 8; ++looked) {
      if (spares[i].capacity() < atLeast) continue;
      v.swap(spares[i]);
      spares[i].swap(spares.back());
      spares.pop_back();
      return true;
    }
    return false;
  }

 private:
  // Never destroyed: templates cached in statics hand their buffers back at exit, after the
  // thread's own storage would be gone.
  static std::vector<std::vector<T>>& Spares() {
    static thread_local auto* spares = new std::vector<std::vector<T>>();
    return *spares;
  }
};
