/*
 * Takes one and a half regions' worth of slabs, fills each with a byte mark and checks that the
 * marks outlive whatever happens to the slabs around them. A slab goes from Take to Give;
 * ReleaseFree then lets unused memory go, and Held tells how many slabs and regions are held.
 * These counts are shared by the whole process, so both tests compare with a reading made at their
 * start, not with zero, and give back each slab they took.
 */
#include "runtime/core/SlabPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// More slabs than one region holds, so the cases cross region boundaries.
constexpr std::size_t MANY = 3 * slab_pages::REGION_BYTES / slab_pages::SLAB_BYTES / 2;

// Works on integers because subtracting pointers into separate blocks is undefined in C++, and the
// alignment check needs a remainder.
std::uintptr_t Address(const void* p) {
  return reinterpret_cast<std::uintptr_t>(p);
}

void Fill(void* slab, unsigned char mark) {
  std::memset(slab, mark, slab_pages::SLAB_BYTES);
}

bool Holds(const void* slab, unsigned char mark) {
  const auto* bytes = static_cast<const unsigned char*>(slab);
  return std::all_of(bytes, bytes + slab_pages::SLAB_BYTES,
                     [mark](unsigned char b) { return b == mark; });
}

TEST(SlabPagesTest, SlabsAreAlignedApartAndWhollyUsable) {
  const std::size_t before = slab_pages::Held().slabs;
  std::vector<void*> slabs;
  for (std::size_t i = 0; i < MANY; ++i) {
    slabs.push_back(slab_pages::Take());
    EXPECT_EQ(Address(slabs.back()) % slab_pages::SLAB_BYTES, 0u) << "slab " << i;
    // The mark is the index modulo 256, so slabs 0 and 256 would share one; neighbours in the
    // order of taking differ.
    Fill(slabs.back(), static_cast<unsigned char>(i));
  }
  EXPECT_EQ(slab_pages::Held().slabs, before + MANY);
  std::vector<std::uintptr_t> sorted;
  for (void* s : slabs) sorted.push_back(Address(s));
  std::sort(sorted.begin(), sorted.end());
  // Once the addresses are sorted, checking neighbours is enough: if each gap is at least one
  // slab, no two slabs of the whole set can overlap.
  for (std::size_t i = 1; i < sorted.size(); ++i)
    EXPECT_GE(sorted[i] - sorted[i - 1], slab_pages::SLAB_BYTES) << "two slabs overlap";
  for (std::size_t i = 0; i < MANY; ++i)
    EXPECT_TRUE(Holds(slabs[i], static_cast<unsigned char>(i))) << "slab " << i;
  for (void* s : slabs) slab_pages::Give(s);
  EXPECT_EQ(slab_pages::Held().slabs, before);
}

TEST(SlabPagesTest, GivingBackKeepsTheSlabsInUseIntactAndEmptyRegionsGo) {
  // Free regions left by earlier tests go first; counted in the baseline, they would loosen the
  // region check at the end.
  slab_pages::ReleaseFree();
  const slab_pages::Usage before = slab_pages::Held();
  std::vector<void*> slabs;
  for (std::size_t i = 0; i < MANY; ++i) {
    slabs.push_back(slab_pages::Take());
    // Setting the lowest bit keeps the mark from being zero, so a slab that lost its pages and
    // reads back as zeros cannot pass for intact.
    Fill(slabs.back(), static_cast<unsigned char>(i | 1));
  }
  // Every third slab stays in use: the free runs between them are dropped, never a slab in use.
  std::vector<void*> kept;
  for (std::size_t i = 0; i < MANY; ++i) {
    if (i % 3 == 0)
      kept.push_back(slabs[i]);
    else
      slab_pages::Give(slabs[i]);
  }
  // Where slabs are plain heap blocks (no regions), the heap has them back already.
  const bool mapped = slab_pages::Held().regions > 0;
  const std::size_t given = slab_pages::ReleaseFree();
  if (mapped) {
    EXPECT_GT(given, 0u);
  }
  // kept[i] was slab 3 * i, so its mark is rebuilt from that index: kept[2] is slab 6, marked 7.
  for (std::size_t i = 0; i < kept.size(); ++i)
    EXPECT_TRUE(Holds(kept[i], static_cast<unsigned char>((3 * i) | 1))) << "kept slab " << i;
  // Slabs taken again after the drop are whole and usable.
  std::vector<void*> again;
  for (std::size_t i = 0; i < MANY - kept.size(); ++i) {
    again.push_back(slab_pages::Take());
    Fill(again.back(), 0xA5);
  }
  for (std::size_t i = 0; i < kept.size(); ++i)
    EXPECT_TRUE(Holds(kept[i], static_cast<unsigned char>((3 * i) | 1))) << "kept slab " << i;
  for (void* s : again) slab_pages::Give(s);
  for (void* s : kept) slab_pages::Give(s);
  slab_pages::ReleaseFree();
  const slab_pages::Usage after = slab_pages::Held();
  EXPECT_EQ(after.slabs, before.slabs);
  EXPECT_LE(after.regions, before.regions) << "regions left with no slab in use are unmapped";
}

}  // namespace
