// Box2DMemory: the pool behind Box2D's memory hooks (see Box2DMemory.cpp). A world that is about
// to grow — a game pre-warming for a crowd — can make blocks ready ahead, so the frames where
// the crowd reaches a new size take nothing from the heap.
#pragma once

#include <cstddef>

namespace box2d_memory {

/// Box2D's block allocator takes the storage of its bodies, fixtures and contacts from the heap
/// in chunks of this many bytes, one chunk each time a pool runs dry, and never gives them back.
inline constexpr size_t BLOCK_CHUNK_BYTES = 16 * 1024;

/// Makes this thread's pool hold at least `count` free blocks that fit `bytes` (allocating the
/// missing ones now); Box2D's next requests of that size take them. Nothing in the browser build.
void Reserve(size_t bytes, size_t count);
/// Free blocks this thread's pool holds for requests of `bytes`.
size_t Kept(size_t bytes);
/// Hands every free block of this thread's pool back to the heap; returns the bytes. For
/// moments between games: the next steps that need room take it from the heap again.
size_t Release();

}  // namespace box2d_memory
