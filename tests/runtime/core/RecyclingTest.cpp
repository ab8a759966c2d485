// Kept vector buffers: what comes back is empty, large enough, and never blocked by smaller
// buffers handed back later.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "runtime/core/Fields.h"
#include "runtime/core/Object.h"
#include "runtime/core/Recycling.h"
#include "runtime/core/SlabPages.h"

namespace {

// Each test keeps buffers of its own element type, so no test sees another's.
struct Held {
  std::shared_ptr<int> owner;
};
struct Small {
  int value = 0;
};
struct Missing {
  int value = 0;
};
struct Fitted {
  int value = 0;
};
// An object of a size of its own, so its storage bucket is not shared with scene objects.
struct Marker : Object {
  int value = 7;
  char room[436] = {};
};
// Another, for the slabs handed back.
struct Released : Object {
  int value = 7;
  char room[1004] = {};
};
struct Given {
  int value = 0;
};
// A described row holding a list of its own, as a tier of an upgrade holds its effects.
struct Row {
  std::vector<double> values;
  void Describe(Fields& f) { f("values", values); }
};
struct Countdown {
  double remaining = 1.5;
  int loops = 3;
  bool stopped = false;
};

TEST(VectorStoreTest, AKeptBufferComesBackEmptyWithItsElementsDestroyed) {
  auto token = std::make_shared<int>(7);
  std::vector<Held> done(5, Held{token});
  const Held* storage = done.data();
  ASSERT_EQ(token.use_count(), 6);
  VectorStore<Held>::Put(done);
  EXPECT_EQ(token.use_count(), 1) << "the elements are destroyed when the buffer is kept";
  EXPECT_TRUE(done.empty());
  EXPECT_EQ(done.capacity(), 0u);

  std::vector<Held> next;
  ASSERT_TRUE(VectorStore<Held>::Take(next, 5));
  EXPECT_TRUE(next.empty()) << "nothing of the earlier list";
  EXPECT_GE(next.capacity(), 5u);
  EXPECT_EQ(next.data(), storage) << "the same storage, reused";
}

TEST(VectorStoreTest, ALargeEnoughBufferIsFoundBehindManySmallerOnes) {
  std::vector<Small> three;
  three.reserve(3);
  VectorStore<Small>::Put(three);
  for (int i = 0; i < 12; ++i) {
    std::vector<Small> two;
    two.reserve(2);
    VectorStore<Small>::Put(two);
  }
  std::vector<Small> wanted;
  ASSERT_TRUE(VectorStore<Small>::Take(wanted, 3));
  EXPECT_GE(wanted.capacity(), 3u);
  for (int i = 0; i < 12; ++i) {
    std::vector<Small> two;
    ASSERT_TRUE(VectorStore<Small>::Take(two, 2)) << "buffer " << i;
    EXPECT_GE(two.capacity(), 2u);
  }
  std::vector<Small> none;
  EXPECT_FALSE(VectorStore<Small>::Take(none, 1)) << "every kept buffer was handed out";
}

TEST(VectorStoreTest, TooSmallBuffersAreNotHandedOut) {
  std::vector<Missing> one;
  one.reserve(1);
  VectorStore<Missing>::Put(one);
  std::vector<Missing> v;
  EXPECT_FALSE(VectorStore<Missing>::Take(v, 40));
  EXPECT_EQ(v.capacity(), 0u);
  EXPECT_TRUE(VectorStore<Missing>::Take(v, 1)) << "still kept for a request it fits";
}

TEST(VectorStoreTest, FitRoundsSmallNewBuffersUpSoOneServesEverySmallSize) {
  std::vector<Fitted> three;
  VectorStore<Fitted>::Fit(three, 3);
  EXPECT_EQ(three.capacity(), 4u) << "nothing kept: a new buffer, rounded up";
  three.assign(3, Fitted{9});
  const Fitted* storage = three.data();
  VectorStore<Fitted>::Put(three);

  std::vector<Fitted> one;
  VectorStore<Fitted>::Fit(one, 1);
  EXPECT_EQ(one.data(), storage) << "a list of one takes the kept buffer of four";
  EXPECT_TRUE(one.empty());
  VectorStore<Fitted>::Put(one);
  std::vector<Fitted> four;
  VectorStore<Fitted>::Fit(four, 4);
  EXPECT_EQ(four.data(), storage) << "and so does a list of four";

  std::vector<Fitted> big;
  VectorStore<Fitted>::Fit(big, 40);
  EXPECT_EQ(big.capacity(), 40u) << "larger lists get their own size";
  std::vector<Fitted> none;
  VectorStore<Fitted>::Fit(none, 0);
  EXPECT_EQ(none.capacity(), 0u);
}

TEST(VectorStoreTest, AReservedClassKeepsACrowdLargerThanTheLimit) {
  struct Crowd {
    int v = 0;
  };
  struct Plain {
    int v = 0;
  };
  const size_t crowd = 2 * VectorStore<Crowd>::LIMIT + 5;
  VectorStore<Crowd>::Reserve(3, crowd);
  // A crowd takes its lists, hands them all back at once, and takes them again.
  std::vector<std::vector<Crowd>> lists(crowd);
  for (int round = 0; round < 2; ++round) {
    for (size_t i = 0; i < crowd; ++i)
      ASSERT_TRUE(VectorStore<Crowd>::Take(lists[i], 3)) << "round " << round << ", list " << i;
    for (std::vector<Crowd>& list : lists) VectorStore<Crowd>::Put(list);
  }
  // Without the reserve a class keeps LIMIT lists and frees the rest.
  std::vector<std::vector<Plain>> plain(crowd);
  for (std::vector<Plain>& list : plain) {
    list.reserve(4);
    VectorStore<Plain>::Put(list);
  }
  size_t kept = 0;
  for (std::vector<Plain>& list : plain) kept += VectorStore<Plain>::Take(list, 3) ? 1 : 0;
  EXPECT_EQ(kept, VectorStore<Plain>::LIMIT);
}

TEST(VectorStoreTest, ListsInsideTheRowsOfAListAreKeptTooAndServeTheNextCopyFresh) {
  std::vector<Row> done(2);
  done[0].values = {1, 2, 3};
  done[1].values = {4, 5, 6, 7, 8, 9, 10};
  const Row* rows = done.data();
  const double* inner = done[1].values.data();
  FieldTraits<std::vector<Row>>::Recycle(done);
  EXPECT_TRUE(done.empty());

  // A copy of a shorter source takes both the row buffer and a row's list, holding only what
  // the source holds.
  std::vector<Row> source(1);
  source[0].values = {42, 43, 44, 45, 46};
  std::vector<Row> copy;
  CloneContext ctx;
  ctx.Seal();
  FieldTraits<std::vector<Row>>::Copy(copy, source, ctx);
  EXPECT_EQ(copy.data(), rows) << "the row buffer, reused";
  ASSERT_EQ(copy.size(), 1u);
  EXPECT_EQ(copy[0].values, source[0].values) << "nothing of the earlier rows";
  EXPECT_EQ(copy[0].values.data(), inner) << "the larger row's list, reused";
}

TEST(RecyclingAllocatorTest, ARecycledBlockHoldsAFreshlyMadeObject) {
  auto first = std::allocate_shared<Countdown>(RecyclingAllocator<Countdown>{});
  first->remaining = -2;
  first->loops = 0;
  first->stopped = true;
  const void* storage = first.get();
  first.reset();  // its block goes back to the free list of its size

  auto next = std::allocate_shared<Countdown>(RecyclingAllocator<Countdown>{});
  EXPECT_EQ(static_cast<const void*>(next.get()), storage) << "the same block, reused";
  EXPECT_EQ(next->remaining, 1.5);
  EXPECT_EQ(next->loops, 3);
  EXPECT_FALSE(next->stopped);

  // Many at once come from the same slabs and never overlap.
  std::vector<std::shared_ptr<Countdown>> crowd;
  for (int i = 0; i < 2000; ++i) {
    crowd.push_back(std::allocate_shared<Countdown>(RecyclingAllocator<Countdown>{}));
    crowd.back()->loops = i;
  }
  for (int i = 0; i < 2000; ++i) EXPECT_EQ(crowd[static_cast<size_t>(i)]->loops, i);
}

TEST(ObjectStorageTest, ReservedBlocksHoldFreshlyMadeObjectsThatNeverOverlap) {
  Object::ReserveBlocks(sizeof(Marker), 300);
  Object::ReserveBlocks(1 << 20, 4);  // too large for the buckets: nothing to make ready
  std::vector<std::unique_ptr<Marker>> made;
  for (int i = 0; i < 300; ++i) {
    made.push_back(std::make_unique<Marker>());
    EXPECT_EQ(made.back()->value, 7) << "made " << i;
    made.back()->value = i;
    made.back()->room[0] = 'x';
  }
  for (int i = 0; i < 300; ++i) EXPECT_EQ(made[static_cast<size_t>(i)]->value, i);

  // Handed back and reserved again, the blocks come out as new objects.
  made.clear();
  Object::ReserveBlocks(sizeof(Marker), 300);
  for (int i = 0; i < 300; ++i) {
    auto m = std::make_unique<Marker>();
    EXPECT_EQ(m->value, 7);
    EXPECT_EQ(m->room[0], '\0');
    made.push_back(std::move(m));
  }
}

TEST(ObjectStorageTest, OnlyWhollyFreeSlabsGoBackAndLiveObjectsStayIntact) {
  Object::ReleaseFreeSlabs();  // what other tests left free
  std::vector<std::unique_ptr<Released>> made;
  for (int i = 0; i < 200; ++i) {
    made.push_back(std::make_unique<Released>());
    made.back()->value = i;
  }
  EXPECT_EQ(Object::ReleaseFreeSlabs(), 0u) << "every slab still holds a live object";
  // The first twenty live on: the slabs holding them stay, the rest go.
  std::vector<std::unique_ptr<Released>> kept;
  for (int i = 0; i < 20; ++i) kept.push_back(std::move(made[static_cast<size_t>(i)]));
  made.clear();
  const std::size_t given = Object::ReleaseFreeSlabs();
  EXPECT_GT(given, 0u);
  EXPECT_LT(given, 200 * sizeof(Released));
  // Their pages go back to the system too, without touching the slabs that still hold objects.
  slab_pages::ReleaseFree();
  for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i]->value, static_cast<int>(i));
  // The free blocks left in kept slabs, and fresh slabs, serve new objects as before.
  for (int i = 0; i < 200; ++i) {
    made.push_back(std::make_unique<Released>());
    EXPECT_EQ(made.back()->value, 7);
    made.back()->value = -i;
  }
  for (std::size_t i = 0; i < kept.size(); ++i)
    EXPECT_EQ(kept[i]->value, static_cast<int>(i)) << "no new object took a live one's block";
  made.clear();
  kept.clear();
  EXPECT_GE(Object::ReleaseFreeSlabs(), 200 * sizeof(Released)) << "all of it, once all are gone";
}

TEST(VectorStoreTest, ReleasedBuffersAreNoLongerHandedOut) {
  std::vector<Given> done(40);
  VectorStore<Given>::Put(done);
  ReleaseKeptBuffers();
  std::vector<Given> next;
  EXPECT_FALSE(VectorStore<Given>::Take(next, 1));
  // The store keeps buffers again afterwards.
  std::vector<Given> again(8);
  VectorStore<Given>::Put(again);
  EXPECT_TRUE(VectorStore<Given>::Take(next, 8));
  EXPECT_GE(next.capacity(), 8u);
}

}  // namespace
