// ScratchStack: reusable temporary lists for operations that may nest (an enable step that
// activates another object). Each nesting level keeps its own list and its storage, so warm
// frames allocate nothing.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

template <class T>
class ScratchStack {
 public:
  /// A cleared list for the current nesting level, given back when the lease ends.
  class Lease {
   public:
    Lease(ScratchStack& stack, std::vector<T>& list) : _stack(stack), list(list) {}
    ~Lease() {
      list.clear();
      --_stack._depth;
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

   private:
    ScratchStack& _stack;

   public:
    std::vector<T>& list;
  };

  Lease Acquire() {
    // A deque keeps the outer levels' lists in place while a nested level is added.
    // A new level starts with room for a large panel's worth, so a tree bigger than any before
    // it (a menu shown the first time) does not grow it.
    if (_levels.size() <= _depth) _levels.emplace_back().reserve(LEVEL_ROOM);
    std::vector<T>& list = _levels[_depth++];
    list.clear();
    return Lease(*this, list);
  }

 private:
  static constexpr size_t LEVEL_ROOM = 512;

  std::deque<std::vector<T>> _levels;
  size_t _depth = 0;
};
