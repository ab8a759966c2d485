// SlabPages: the fixed-size slabs that object storage and recycled blocks are cut into, taken
// from 2 MiB-aligned regions; past the first few regions the kernel is asked to back them with
// huge pages (Linux; elsewhere each slab is a plain aligned heap block).
//
// A large crowd's walks touch tens of thousands of objects and components spread over these
// slabs; on small pages every few of them costs a page walk, on a huge page one TLB entry covers
// a region. A real game's crowd fits the first regions, which stay on small pages.
// Slabs are 16 KiB-aligned, so the slab of any block is its address rounded down.
#pragma once

#include <cstddef>
#include <cstdint>

namespace slab_pages {

/// Bytes of one slab (and its alignment).
inline constexpr std::size_t SLAB_BYTES = 16 * 1024;
/// Bytes of one region the slabs are cut from (and its alignment), where regions are used.
inline constexpr std::size_t REGION_BYTES = 2 * 1024 * 1024;

/// A free slab of SLAB_BYTES, aligned to SLAB_BYTES. Counts as one heap block in the calling
/// thread's allocation tally, as the heap block it stands for would; a new region is mapped
/// when none has a free slab. Thread-safe.
void* Take();
/// Hands back a slab from Take; its memory stays mapped for the next Take. Thread-safe.
void Give(void* slab);
/// Returns the memory of every free slab to the system: regions with no slab in use are
/// unmapped, free slabs inside regions still in use dropped (their pages read as zeros when
/// taken again). Returns the bytes given back. For moments between games, never a frame's work.
std::size_t ReleaseFree();

/// What the slab storage holds now.
struct Usage {
  std::size_t regions = 0;  // mapped regions (0 where slabs come from the heap)
  std::size_t slabs = 0;    // slabs handed out
};
/// The slab storage's figures, for tests and benchmarks.
Usage Held();

}  // namespace slab_pages
