// Large blocks of memory, for the tables of a large read (the cell slots of a large sheet):
// 2 MB each, aligned to 2 MB and marked for huge pages, so that a fresh block costs one
// page fault where the system has huge pages to give, not 512. Elsewhere, or when the
// system has none free, a block is memory like any other.
#pragma once

#include <cstddef>

namespace xlr {

constexpr size_t LargeBlockBytes = size_t(2) << 20;

// A block of LargeBlockBytes (std::bad_alloc when none can be had), freed with FreeLargeBlock.
void* NewLargeBlock();
void FreeLargeBlock(void* block) noexcept;

}  // namespace xlr
