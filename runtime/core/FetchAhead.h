// Walks over components scattered on the heap ask for memory ahead of use: each indirect call
// leaves the processor waiting otherwise. An entry is fetched FETCH_FAR places early, and what
// it points to (by then at hand) FETCH_NEAR places early.
#pragma once

#include <cstddef>
#include <vector>

inline constexpr std::size_t FETCH_FAR = 12, FETCH_NEAR = 4;

/// Calls `visit(*list[i])` for each entry in order, `near(*list[i + FETCH_NEAR])` before it
/// (it must change nothing) and fetches `list[i + FETCH_FAR]`.
template <class T, class Near, class Visit>
void WalkFetchingAhead(const std::vector<T*>& list, Near&& near, Visit&& visit) {
  const std::size_t n = list.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i + FETCH_FAR < n) __builtin_prefetch(list[i + FETCH_FAR]);
    if (i + FETCH_NEAR < n) near(*list[i + FETCH_NEAR]);
    visit(*list[i]);
  }
}
