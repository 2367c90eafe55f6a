#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "xlr/core/BatchQueue.h"

using namespace xlr;
using namespace std::chrono_literals;

namespace {

struct TNumber {
  int Value = 0;
};

TEST(BatchQueue, TakeForGivesUpAtItsTimeAndTakesWhatComesInIt) {
  TBatchQueue<TNumber> queue(2);
  bool timedOut = false;
  // Nothing comes: null, timed out (also when not waiting at all).
  for (const auto wait : {0us, 2000us}) {
    EXPECT_EQ(queue.TakeFor(wait, timedOut), nullptr);
    EXPECT_TRUE(timedOut);
  }
  // A batch put on another thread while this one waits is taken, in order with the next.
  std::thread maker([&] {
    std::this_thread::sleep_for(5ms);
    for (int v : {1, 2}) {
      std::unique_ptr<TNumber> n = queue.Fresh();
      n->Value = v;
      queue.Put(std::move(n));
    }
    queue.Close();
  });
  for (int v : {1, 2}) {
    std::unique_ptr<TNumber> n = queue.TakeFor(10s, timedOut);
    ASSERT_NE(n, nullptr);
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(n->Value, v);
  }
  // Closed with nothing left: null, and not for want of time.
  EXPECT_EQ(queue.TakeFor(10s, timedOut), nullptr);
  EXPECT_FALSE(timedOut);
  maker.join();
}

}  // namespace
