// Coroutine: a resumable routine owned by a component. Write it as a C++ coroutine returning
// Coroutine and wait with `co_await WaitForSeconds{1}`, `co_await WaitForSecondsRealtime{1}`,
// `co_await NextFrame{}` or `co_await WaitUntil{predicate}`; start it with
// Component::StartCoroutine. Frames come from a recycled pool, so routines started every frame
// allocate nothing once warm.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
namespace coro = std;
#else
// The browser toolchain's C++ library still keeps coroutines under std::experimental.
#include <experimental/coroutine>
namespace coro = std::experimental;
#endif
#include <cstddef>
#include <functional>

/// Waits `seconds` of scaled game time (never ends while the time scale is 0).
struct WaitForSeconds {
  float seconds;
};
/// Waits `seconds` of real time.
struct WaitForSecondsRealtime {
  float seconds;
};
/// Waits until the next frame's coroutine phase.
struct NextFrame {};
/// Checks `predicate` once a frame and goes on when it returns true.
struct WaitUntil {
  std::function<bool()> predicate;
};

class Coroutine {
 public:
  enum class WaitKind { None, Scaled, Realtime, Frame, Until };

  struct promise_type {
    WaitKind wait = WaitKind::None;
    double remaining = 0;
    std::function<bool()> until;

    Coroutine get_return_object() { return Coroutine(Handle::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    coro::suspend_always await_transform(WaitForSeconds w) {
      return Set(WaitKind::Scaled, w.seconds);
    }
    coro::suspend_always await_transform(WaitForSecondsRealtime w) {
      return Set(WaitKind::Realtime, w.seconds);
    }
    coro::suspend_always await_transform(NextFrame) { return Set(WaitKind::Frame, 0); }
    coro::suspend_always await_transform(WaitUntil w) {
      until = std::move(w.predicate);
      return Set(WaitKind::Until, 0);
    }
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

   private:
    coro::suspend_always Set(WaitKind kind, double seconds) {
      wait = kind;
      remaining = seconds;
      return {};
    }
  };
  using Handle = coro::coroutine_handle<promise_type>;

  /// Makes sure `count` free frames of up to `bytes` each are kept, allocating the missing ones
  /// now, so routines started later by a larger crowd take no heap for their frames.
  static void ReserveFrames(std::size_t bytes, std::size_t count);

  Coroutine() = default;
  explicit Coroutine(Handle h) : _handle(h) {}
  Coroutine(Coroutine&& o) noexcept : _handle(o._handle) { o._handle = nullptr; }
  Coroutine& operator=(Coroutine&& o) noexcept;
  ~Coroutine();
  Coroutine(const Coroutine&) = delete;
  Coroutine& operator=(const Coroutine&) = delete;

  /// Gives up ownership of the frame (the scheduler takes it).
  Handle Release() {
    Handle h = _handle;
    _handle = nullptr;
    return h;
  }
  explicit operator bool() const { return static_cast<bool>(_handle); }

 private:
  Handle _handle;
};
