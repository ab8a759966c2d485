// InlineFunction: a move-only callable that keeps small captures in place. Tweens hold their
// getters, setters and callbacks in these so that starting a tween allocates nothing; a callable
// larger than the buffer still works but goes to the heap.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

template <class Signature, std::size_t Size = 48>
class InlineFunction;

template <class R, class... Args, std::size_t Size>
class InlineFunction<R(Args...), Size> {
 public:
  InlineFunction() = default;
  InlineFunction(std::nullptr_t) {}
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, InlineFunction> &&
                                              std::is_invocable_r_v<R, F&, Args...>>>
  InlineFunction(F&& f) {
    Assign(std::forward<F>(f));
  }
  InlineFunction(InlineFunction&& other) noexcept { MoveFrom(other); }
  InlineFunction& operator=(InlineFunction&& other) noexcept {
    if (this != &other) {
      Reset();
      MoveFrom(other);
    }
    return *this;
  }
  InlineFunction(const InlineFunction&) = delete;
  InlineFunction& operator=(const InlineFunction&) = delete;
  ~InlineFunction() { Reset(); }

  /// True when a callable is held.
  explicit operator bool() const { return _ops != nullptr; }
  /// Calls the held callable; it must be set.
  R operator()(Args... args) const { return _ops->invoke(Storage(), std::forward<Args>(args)...); }
  /// Drops the held callable.
  void Reset() {
    if (_ops) _ops->destroy(Storage());
    _ops = nullptr;
  }
  /// True when `F` is kept in place rather than on the heap.
  template <class F>
  static constexpr bool FITS_INLINE =
      sizeof(F) <= Size &&
      alignof(F) <= alignof(std::max_align_t) && std::is_nothrow_move_constructible_v<F>;

 private:
  struct Ops {
    R (*invoke)(void*, Args&&...);
    void (*move)(void* dst, void* src);  // move-constructs into dst and destroys src
    void (*destroy)(void*);
  };

  template <class F>
  void Assign(F&& f) {
    using Fn = std::decay_t<F>;
    if constexpr (FITS_INLINE<Fn>) {
      static constexpr Ops ops{[](void* p, Args&&... a) -> R {
                                 return (*static_cast<Fn*>(p))(std::forward<Args>(a)...);
                               },
                               [](void* d, void* s) {
                                 ::new (d) Fn(std::move(*static_cast<Fn*>(s)));
                                 static_cast<Fn*>(s)->~Fn();
                               },
                               [](void* p) { static_cast<Fn*>(p)->~Fn(); }};
      ::new (Storage()) Fn(std::forward<F>(f));
      _ops = &ops;
    } else {
      // Too big for the buffer: keep a pointer to a heap copy in it.
      static constexpr Ops ops{
          [](void* p, Args&&... a) -> R {
            return (**static_cast<Fn**>(p))(std::forward<Args>(a)...);
          },
          [](void* d, void* s) { *static_cast<Fn**>(d) = *static_cast<Fn**>(s); },
          [](void* p) { delete *static_cast<Fn**>(p); }};
      *static_cast<Fn**>(Storage()) = new Fn(std::forward<F>(f));
      _ops = &ops;
    }
  }
  void MoveFrom(InlineFunction& other) {
    if (!other._ops) return;
    other._ops->move(Storage(), other.Storage());
    _ops = other._ops;
    other._ops = nullptr;
  }
  void* Storage() const { return const_cast<void*>(static_cast<const void*>(_buffer)); }

  alignas(std::max_align_t) unsigned char _buffer[Size < sizeof(void*) ? sizeof(void*) : Size];
  const Ops* _ops = nullptr;
};
