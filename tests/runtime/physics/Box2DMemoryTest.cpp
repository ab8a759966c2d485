// The pool behind Box2D's memory hooks: blocks made ready ahead are what Box2D's next requests
// of that size take, and a block given back serves the next request of its size.
#include <gtest/gtest.h>

#include <box2d/b2_settings.h>

#include <cstring>

#include "runtime/physics/Box2DMemory.h"

namespace {

constexpr size_t CHUNK = box2d_memory::BLOCK_CHUNK_BYTES;

TEST(Box2DMemoryTest, ReservedChunksServeBox2DsNextRequestsOfThatSize) {
  box2d_memory::Reserve(CHUNK, 3);
  ASSERT_GE(box2d_memory::Kept(CHUNK), 3u);
  const size_t before = box2d_memory::Kept(CHUNK);
  box2d_memory::Reserve(CHUNK, 1);
  EXPECT_EQ(box2d_memory::Kept(CHUNK), before) << "a smaller reserve gives nothing back";

  void* block = b2Alloc(static_cast<int32>(CHUNK));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(box2d_memory::Kept(CHUNK), before - 1);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
  std::memset(block, 0xAB, CHUNK);  // the whole chunk is the caller's
  b2Free(block);
  EXPECT_EQ(box2d_memory::Kept(CHUNK), before);
}

TEST(Box2DMemoryTest, ABlockServesOnlyRequestsThatFitIt) {
  box2d_memory::Reserve(CHUNK, 1);
  const size_t chunks = box2d_memory::Kept(CHUNK);
  void* bigger = b2Alloc(static_cast<int32>(CHUNK + 1));
  ASSERT_NE(bigger, nullptr);
  EXPECT_EQ(box2d_memory::Kept(CHUNK), chunks) << "one byte more is the next size";
  std::memset(bigger, 0xCD, CHUNK + 1);
  b2Free(bigger);
  EXPECT_GE(box2d_memory::Kept(CHUNK + 1), 1u);
  EXPECT_EQ(box2d_memory::Kept(CHUNK), chunks);
}

TEST(Box2DMemoryTest, ReleaseHandsEveryKeptBlockBack) {
  box2d_memory::Reserve(CHUNK, 2);
  box2d_memory::Reserve(100, 5);
  EXPECT_GE(box2d_memory::Release(), 2 * CHUNK + 5 * 100);
  EXPECT_EQ(box2d_memory::Kept(CHUNK), 0u);
  EXPECT_EQ(box2d_memory::Kept(100), 0u);
  void* block = b2Alloc(static_cast<int32>(CHUNK));  // the heap serves the next request
  ASSERT_NE(block, nullptr);
  b2Free(block);
  EXPECT_EQ(box2d_memory::Kept(CHUNK), 1u);
}

}  // namespace
