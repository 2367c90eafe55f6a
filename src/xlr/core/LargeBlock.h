// Large blocks of memory, for the tables of a large read (the cell slots of a large sheet):
// 2 MB each, aligned to 2 MB, so that where the system puts large memory in huge pages of
// its own accord a block fills whole ones. Huge pages are not asked for: on a virtual
// machine that gives its free memory back to the host, a huge page first touched a few
// seconds after memory was freed comes back from the host at several times a small page's
// cost (sst.xlsx read 30-60% slower on one thread after 3 s idle), while in runs back to
// back they saved a few percent at most (big.xlsx 3-8%, sst.xlsx none).
#pragma once

#include <cstddef>

namespace xlr {

constexpr size_t LargeBlockBytes = size_t(2) << 20;

// A block of LargeBlockBytes (std::bad_alloc when none can be had), freed with FreeLargeBlock.
void* NewLargeBlock();
void FreeLargeBlock(void* block) noexcept;

}  // namespace xlr
