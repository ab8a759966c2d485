// Walks over components scattered on the heap ask for memory ahead of use: each indirect call
// leaves the processor waiting otherwise. An entry is fetched FETCH_FAR places early, and what
// it points to (by then at hand) FETCH_NEAR places early.
#pragma once

#include <cstddef>
#include <vector>

inline constexpr std::size_t FETCH_FAR = 12, FETCH_NEAR = 4;

/// Asks for the cache lines of `bytes` bytes from `p` (a record read past its first line).
inline void FetchLines(const void* p, std::size_t bytes) {
  const char* at = static_cast<const char*>(p);
  for (std::size_t offset = 0; offset < bytes; offset += 64) __builtin_prefetch(at + offset);
}

/// Calls `visit(list[i])` for each record in order, `near(*pointee(list[i + FETCH_NEAR]))`
/// before it (it must change nothing) and fetches `pointee(list[i + FETCH_FAR])`: for records
/// that point to what is walked and carry something of their own.
template <class E, class Pointee, class Near, class Visit>
void WalkFetchingAhead(std::vector<E>& list, Pointee&& pointee, Near&& near, Visit&& visit) {
  const std::size_t n = list.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i + FETCH_FAR < n) __builtin_prefetch(pointee(list[i + FETCH_FAR]));
    if (i + FETCH_NEAR < n) near(*pointee(list[i + FETCH_NEAR]));
    visit(list[i]);
  }
}

/// Calls `visit(*list[i])` for each entry in order, `near(*list[i + FETCH_NEAR])` before it
/// (it must change nothing) and fetches `list[i + FETCH_FAR]`.
template <class T, class Near, class Visit>
void WalkFetchingAhead(std::vector<T*>& list, Near&& near, Visit&& visit) {
  WalkFetchingAhead(
      list, [](T* p) { return p; }, near, [&visit](T* p) { visit(*p); });
}
