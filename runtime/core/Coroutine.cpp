/*
 * Recycles coroutine frames through free lists, one per 64-byte size class, and destroys a frame
 * when its owner goes. A freed frame holds the link to the next one in its own memory until a
 * later allocation pops it. Frames of 4033 bytes or more go straight to the heap.
 */
#include "runtime/core/Coroutine.h"

#include <array>
#include <exception>
#include <new>

#include "runtime/core/Log.h"

namespace {
constexpr std::size_t BLOCK = 64;
constexpr std::size_t BUCKETS = 64;
struct FreeFrame {
  FreeFrame* next;
};
std::array<FreeFrame*, BUCKETS>& Frames() {
  static std::array<FreeFrame*, BUCKETS> frames{};
  return frames;
}
}  // namespace

void Coroutine::promise_type::unhandled_exception() {
  Log::Error("coroutine: unhandled exception; the routine ends");
}

void* Coroutine::promise_type::operator new(std::size_t size) {
  // 100 bytes give (100 + 63) / 64 = 2, a 128-byte block that any frame of 65 to 128 bytes can
  // reuse.
  std::size_t b = (size + BLOCK - 1) / BLOCK;
  if (b >= BUCKETS) return ::operator new(size);
  FreeFrame*& head = Frames()[b];
  if (head) {
    FreeFrame* f = head;
    head = f->next;
    return f;
  }
  return ::operator new(b* BLOCK);
}

void Coroutine::promise_type::operator delete(void* p, std::size_t size) noexcept {
  // Must round as operator new does, or the frame would join a list of another block size.
  std::size_t b = (size + BLOCK - 1) / BLOCK;
  if (b >= BUCKETS) {
    ::operator delete(p);
    return;
  }
  auto* f = static_cast<FreeFrame*>(p);
  f->next = Frames()[b];
  Frames()[b] = f;
}

void Coroutine::ReserveFrames(std::size_t bytes, std::size_t count) {
  const std::size_t b = (bytes + BLOCK - 1) / BLOCK;
  if (b == 0 || b >= BUCKETS) return;
  std::size_t free = 0;
  // Counting stops at `count`, so a long list is not walked to its end.
  for (const FreeFrame* f = Frames()[b]; f && free < count; f = f->next) ++free;
  for (; free < count; ++free) {
    auto* f = static_cast<FreeFrame*>(::operator new(b* BLOCK));
    f->next = Frames()[b];
    Frames()[b] = f;
  }
}

Coroutine& Coroutine::operator=(Coroutine&& o) noexcept {
  if (this != &o) {
    if (_handle) _handle.destroy();
    _handle = o._handle;
    o._handle = nullptr;
  }
  return *this;
}

Coroutine::~Coroutine() {
  if (_handle) _handle.destroy();
}
