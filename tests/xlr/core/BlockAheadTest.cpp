// Blocks made ahead on the helper thread: taken when large enough, kept when not, freed
// when dropped or left (the sanitizer builds see a leak or a double free).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "xlr/core/Background.h"
#include "xlr/core/BlockAhead.h"

using namespace xlr;

TEST(BlockAhead, TakenWhenLargeEnoughAndKeptWhenNot) {
  constexpr size_t Size = TBlockAhead::MinBytes * 2;
  const bool helper = UsableCores() >= 2;
  TBlockAhead ahead;
  ahead.Prepare(Size);
  EXPECT_EQ(ahead.Pending(), helper);
  EXPECT_EQ(ahead.Take(Size + 1), nullptr);  // too small: it waits for a later need
  EXPECT_EQ(ahead.Pending(), helper);
  void* block = ahead.Take(Size);
  EXPECT_EQ(block != nullptr, helper);
  EXPECT_FALSE(ahead.Pending());
  if (block) {
    std::memset(block, 0x5A, Size);  // the whole block is the caller's
    ::operator delete(block);
  }
  // Too small to be worth it: nothing is made.
  ahead.Prepare(TBlockAhead::MinBytes - 1);
  EXPECT_FALSE(ahead.Pending());
  EXPECT_EQ(ahead.Take(1), nullptr);
}

TEST(BlockAhead, AlignedBlocksDroppedMovedAndLeft) {
  constexpr size_t Align = 32 * 1024;
  TBlockAhead aligned(Align);
  aligned.Prepare(TBlockAhead::MinBytes);
  if (void* block = aligned.Take(TBlockAhead::MinBytes)) {
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % Align, 0u);
    ::operator delete(block, std::align_val_t{Align});
  }
  // Dropped at once, made anew, and left to the destructor.
  aligned.Prepare(TBlockAhead::MinBytes);
  aligned.Drop();
  EXPECT_FALSE(aligned.Pending());
  aligned.Prepare(TBlockAhead::MinBytes);
  // Moving one over another drops what the target had and carries the block over.
  TBlockAhead other(Align);
  other.Prepare(TBlockAhead::MinBytes * 3);
  other = std::move(aligned);
  if (void* block = other.Take(TBlockAhead::MinBytes)) ::operator delete(block, std::align_val_t{Align});
  TBlockAhead left;
  left.Prepare(TBlockAhead::MinBytes);
}
