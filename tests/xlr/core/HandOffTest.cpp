#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "xlr/core/HandOff.h"

using namespace xlr;

namespace {

struct TNumber {
  int Value = 0;
};

// The batches 0..count-1 made on the worker, with a failure after `failAfter` of them
// (none for -1); what the taker saw, and the failure it got. A slow taker lets the maker
// fill the queue and wait for room at every turn.
std::string MakeAndTake(int count, int failAfter, int stopAfter = -1, size_t depth = 2, bool slowTaker = false) {
  std::string seen;
  THandOff<TNumber> handOff(depth);
  handOff.Start([&] {
    for (int v = 0; v < count; ++v) {
      if (v == failAfter) throw std::runtime_error("failed at " + std::to_string(v));
      std::unique_ptr<TNumber> n = handOff.Fresh();
      n->Value = v;
      handOff.Put(std::move(n));
    }
  });
  try {
    int taken = 0;
    while (std::unique_ptr<TNumber> n = handOff.Take()) {
      seen += std::to_string(n->Value) + ",";
      handOff.GiveBack(std::move(n));
      if (slowTaker) std::this_thread::sleep_for(std::chrono::microseconds(200));
      if (++taken == stopAfter) return seen + "stopped";  // the worker is stopped and joined
    }
  } catch (const std::runtime_error& e) {
    seen += e.what();
  }
  return seen;
}

}  // namespace

TEST(HandOff, BatchesComeInOrderThenTheMakersFailure) {
  EXPECT_EQ(MakeAndTake(5, -1), "0,1,2,3,4,");
  EXPECT_EQ(MakeAndTake(0, -1), "");
  EXPECT_EQ(MakeAndTake(5, 3), "0,1,2,failed at 3");
  EXPECT_EQ(MakeAndTake(5, 0), "failed at 0");
}

TEST(HandOff, EveryDepthGivesEveryBatchInOrder) {
  // A maker that finds the queue full waits for part of it to be taken: whatever the
  // depth, it is woken again and nothing is lost or reordered.
  std::string all;
  for (int v = 0; v < 40; ++v) all += std::to_string(v) + ",";
  for (size_t depth : {1, 2, 3, 4, 5, 12}) {
    EXPECT_EQ(MakeAndTake(40, -1, -1, depth, true), all) << depth;
    EXPECT_EQ(MakeAndTake(40, -1, -1, depth, false), all) << depth;
    EXPECT_EQ(MakeAndTake(40, 30, -1, depth, true), all.substr(0, all.find("30,")) + "failed at 30") << depth;
  }
}

TEST(HandOff, ATakerLeavingEarlyStopsTheMaker) {
  // Far more batches than can wait: the maker is held at a hand-over when the taker goes.
  EXPECT_EQ(MakeAndTake(100000, -1, 3), "0,1,2,stopped");
  // The taker goes before taking anything.
  std::atomic<int> made{0};
  {
    THandOff<TNumber> handOff(1);
    handOff.Start([&] {
      for (;;) {
        handOff.Put(handOff.Fresh());
        ++made;
      }
    });
  }
  EXPECT_LE(made.load(), 1);
}

TEST(HandOff, TakeBeforeStartFailsAtOnce) {
  // Held beyond the test should Take wait after all: the thread left in it still uses it.
  auto handOff = std::make_shared<THandOff<TNumber>>(1);
  auto failed = std::make_shared<std::promise<bool>>();
  std::future<bool> result = failed->get_future();
  std::thread([handOff, failed] {
    try {
      handOff->Take();
      failed->set_value(false);
    } catch (const std::logic_error&) {
      failed->set_value(true);
    }
  }).detach();
  ASSERT_EQ(result.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "Take waits for ever";
  EXPECT_TRUE(result.get());
}
