// Object: the base of everything the scene owns (game objects, transforms, components), and
// Ref<T>, the generation-checked weak handle through which everything else refers to them.
//
// Every live Object holds one slot of a process-wide table. Destroying the object bumps the
// slot's generation, so every Ref to it reads as none from then on, even after the slot is reused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  /// Slot index in the handle table (never 0 for a live object).
  uint32_t SlotIndex() const { return _slot; }
  /// Generation of the slot when this object took it.
  uint32_t Generation() const { return _generation; }

  // Storage of scene objects is recycled through size-bucketed free lists, so objects that come
  // and go every frame (shots, pickups) stop allocating once the buckets are warm.
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;
  /// Makes sure `count` blocks for objects of `size` bytes are free, taking whole slabs from the
  /// heap now, so a population that later grows past its peak is served without the heap.
  static void ReserveBlocks(std::size_t size, std::size_t count);
  /// Hands the slabs whose every block is free back to the slab storage, so storage a crowd of
  /// one kind left behind can serve objects of any size and recycled blocks (and
  /// slab_pages::ReleaseFree can return its pages to the system); returns the bytes given back.
  /// It walks every free block: for moments between games, never a frame's work.
  static std::size_t ReleaseFreeSlabs();

 protected:
  /// Gives up the handle slot: every Ref to this object reads as none from now on.
  void ReleaseHandle();
  /// Takes a fresh handle slot (after ReleaseHandle), as a newly made object would.
  void AcquireHandle();

 private:
  uint32_t _slot = 0;
  uint32_t _generation = 0;
};

namespace detail {
struct HandleSlot {
  Object* target = nullptr;
  uint32_t generation = 1;
};
/// The process-wide handle table; slot 0 is never used, so a zero handle is none. Never
/// destroyed: objects held by other statics (template prototypes) die at exit after any
/// ordinary static would, and still need their slots. Inline, as every Ref::Get reads it.
inline std::vector<HandleSlot>& HandleTable() {
  static auto* table = new std::vector<HandleSlot>(1);
  return *table;
}
}  // namespace detail

/// A weak handle to a scene object or component. `if (ref)` is false once the target is gone.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) {
    if (target) {
      const Object* o = target;
      _slot = o->SlotIndex();
      _generation = o->Generation();
    }
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

  /// The target, or nullptr once it was destroyed (or if the handle was never set).
  T* Get() const {
    if (_slot == 0) return nullptr;
    const detail::HandleSlot& s = detail::HandleTable()[_slot];
    return s.generation == _generation ? static_cast<T*>(s.target) : nullptr;
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }
  bool operator==(const T* p) const { return Get() == p; }
  template <class U>
  bool operator==(const Ref<U>& other) const {
    return static_cast<const Object*>(Get()) == static_cast<const Object*>(other.Get());
  }
  /// Clears the handle.
  void Reset() { _slot = _generation = 0; }
  /// Asks for the handle's table entry ahead of a Get in a long walk; changes nothing.
  void Prefetch() const {
    if (_slot != 0) __builtin_prefetch(&detail::HandleTable()[_slot]);
  }

 private:
  uint32_t _slot = 0;
  uint32_t _generation = 0;
};
