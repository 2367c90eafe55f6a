#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "xlr/core/BlockMemory.h"

using namespace xlr;

namespace {

bool Aligned(const void* p, size_t align) { return (reinterpret_cast<uintptr_t>(p) & (align - 1)) == 0; }

struct TBlock {
  unsigned char* Ptr;
  size_t Bytes;
  unsigned char Fill;
};

// Blocks from the heap and from chunks: each aligned as asked, none overlapping another
// (every block keeps its own fill to the end), large ones whole.
TEST(BlockMemoryTest, BlocksAreAlignedAndApartAcrossHeapAndChunks) {
  TBlockMemory memory;
  std::vector<TBlock> blocks;
  // Sizes and alignments as the arenas ask for them, past the heap part, with blocks
  // that do not fit what is left of a chunk and one larger than a chunk.
  const struct {
    size_t Bytes, Align;
  } asks[] = {{512 * 1024, 8},   {32 * 1024, 32 * 1024}, {1, 1},      {1024 * 1024, 32 * 1024},
              {64 * 1024, 2},    {700 * 1024, 8},        {5 << 20, 8}, {3, 1},
              {1500 * 1024, 16}, {32 * 1024, 32 * 1024}, {HugeChunkBytes, HugeChunkBytes}};
  for (int round = 0; round < 3; ++round) {
    for (const auto& ask : asks) {
      auto* p = static_cast<unsigned char*>(memory.Take(ask.Bytes, ask.Align));
      ASSERT_TRUE(Aligned(p, ask.Align)) << ask.Bytes;
      const auto fill = static_cast<unsigned char>(blocks.size() + 1);
      std::memset(p, fill, ask.Bytes);
      blocks.push_back({p, ask.Bytes, fill});
    }
  }
  EXPECT_GT(memory.Taken(), TBlockMemory::HeapBytes);
  for (const TBlock& b : blocks) {
    EXPECT_EQ(b.Ptr[0], b.Fill);
    EXPECT_EQ(b.Ptr[b.Bytes - 1], b.Fill);
  }
  // Moved, the blocks stay where they are; cleared, the memory serves again.
  TBlockMemory moved(std::move(memory));
  EXPECT_EQ(blocks.back().Ptr[0], blocks.back().Fill);
  memory = std::move(moved);
  memory.Clear();
  EXPECT_EQ(memory.Taken(), 0u);
  auto* again = static_cast<unsigned char*>(memory.Take(100, 64));
  EXPECT_TRUE(Aligned(again, 64));
  again[99] = 1;
}

TEST(BlockMemoryTest, ZeroedMemoryIsZeroSmallAndLarge) {
  for (size_t bytes : {size_t(0), size_t(100), HugeChunkBytes - 1, HugeChunkBytes, 3 * HugeChunkBytes + 5}) {
    TZeroedMemory m(bytes);
    const auto* p = static_cast<const unsigned char*>(m.Get());
    ASSERT_NE(p, nullptr);
    for (size_t i = 0; i < bytes; i += 4093) EXPECT_EQ(p[i], 0) << bytes;
    if (bytes > 0) {
      EXPECT_EQ(p[bytes - 1], 0);
    }
    if (bytes >= HugeChunkBytes) {
      EXPECT_TRUE(Aligned(p, HugeChunkBytes));
    }
  }
}

TEST(BlockMemoryTest, ImpossibleAsksFailAsBadAlloc) {
  TBlockMemory memory;
  EXPECT_THROW(memory.Take(16, 3), std::bad_alloc);
  EXPECT_THROW(memory.Take(16, 2 * HugeChunkBytes), std::bad_alloc);
  EXPECT_THROW(AllocateHuge(SIZE_MAX - 10), std::bad_alloc);
}

}  // namespace
