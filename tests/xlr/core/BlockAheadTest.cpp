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

TEST(BlockAhead, BlocksDroppedMovedAndLeft) {
  TBlockAhead ahead;
  // Dropped at once, made anew, and left to the destructor.
  ahead.Prepare(TBlockAhead::MinBytes);
  ahead.Drop();
  EXPECT_FALSE(ahead.Pending());
  ahead.Prepare(TBlockAhead::MinBytes);
  // Moving one over another drops what the target had and carries the block over.
  TBlockAhead other;
  other.Prepare(TBlockAhead::MinBytes * 3);
  other = std::move(ahead);
  if (void* block = other.Take(TBlockAhead::MinBytes)) ::operator delete(block);
  TBlockAhead left;
  left.Prepare(TBlockAhead::MinBytes);
}
