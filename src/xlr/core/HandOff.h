// Batches made on a worker thread and taken, in the order made, on the thread that owns
// the hand-off: the one way work goes beside a read.
//
// The maker runs on a thread the hand-off starts and ends with it: whichever way the
// owner leaves (done, failed, or thrown past), the destructor stops the maker at its next
// hand-over and joins it. What stops the maker is raised to the taker after the batches
// made before it, so that the first error in file order is the one the caller sees; a
// taker that stops early stops the maker.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace xlr {

template <class TBatch>
class THandOff {
public:
  // Thrown on the making side at a hand-over once the taking side has stopped.
  struct TStopped {};

  // At most depth batches wait to be taken.
  explicit THandOff(size_t depth) : FDepth(depth) {}
  THandOff(const THandOff&) = delete;
  THandOff& operator=(const THandOff&) = delete;
  ~THandOff() { Join(); }

  // Runs make on the worker (once; std::system_error when no thread can be had). make
  // hands its batches over with Put; what it throws is raised by Take after them.
  void Start(std::function<void()> make) {
    FMaker = std::thread([this, make = std::move(make)] {
      std::exception_ptr error;
      try {
        make();
      } catch (const TStopped&) {
      } catch (...) {
        error = std::current_exception();
      }
      const std::lock_guard<std::mutex> lock(FMutex);
      FError = std::move(error);
      FDone = true;
      FChanged.notify_all();
    });
    FStarted = true;
  }

  // Making side: a batch to fill, a given-back one when there is one.
  std::unique_ptr<TBatch> Fresh() {
    {
      const std::lock_guard<std::mutex> lock(FMutex);
      if (!FSpare.empty()) {
        std::unique_ptr<TBatch> batch = std::move(FSpare.back());
        FSpare.pop_back();
        return batch;
      }
    }
    return std::make_unique<TBatch>();
  }
  // Hands a batch over, waiting while depth batches wait. Throws TStopped once stopped.
  // A maker that finds the queue full waits until half of it is taken: a maker faster
  // than the taker is then woken once for every few batches, not for each one (every
  // wake-up costs both threads time in the kernel).
  void Put(std::unique_ptr<TBatch> batch) {
    std::unique_lock<std::mutex> lock(FMutex);
    if (!FStopped && FQueue.size() >= FDepth) {
      FMakerWaits = true;
      FChanged.wait(lock, [&] { return FStopped || FQueue.size() <= FDepth / 2; });
      FMakerWaits = false;
    }
    if (FStopped) throw TStopped();
    FQueue.push_back(std::move(batch));
    if (FTakerWaits) FChanged.notify_all();
  }

  // Taking side: the next batch (waiting for it); null once the maker has ended with all
  // its batches taken, or the maker's failure raised then. Before Start, std::logic_error:
  // no batch could ever come.
  std::unique_ptr<TBatch> Take() {
    if (!FStarted) throw std::logic_error("THandOff::Take before Start");
    std::unique_lock<std::mutex> lock(FMutex);
    if (FQueue.empty() && !FDone) {
      FTakerWaits = true;
      FChanged.wait(lock, [&] { return !FQueue.empty() || FDone; });
      FTakerWaits = false;
    }
    if (FQueue.empty()) {
      if (FError) std::rethrow_exception(FError);
      return nullptr;
    }
    std::unique_ptr<TBatch> batch = std::move(FQueue.front());
    FQueue.pop_front();
    if (FMakerWaits && FQueue.size() <= FDepth / 2) FChanged.notify_all();
    return batch;
  }
  // A taken batch, to be filled again (cleared by the caller).
  void GiveBack(std::unique_ptr<TBatch> batch) {
    const std::lock_guard<std::mutex> lock(FMutex);
    FSpare.push_back(std::move(batch));
  }
  // Stops the maker at its next hand-over and waits for it to end (the batches it left
  // are dropped).
  void Join() noexcept {
    {
      const std::lock_guard<std::mutex> lock(FMutex);
      FStopped = true;
      FChanged.notify_all();
    }
    if (FMaker.joinable()) FMaker.join();
  }

private:
  const size_t FDepth;
  std::mutex FMutex;
  std::condition_variable FChanged;
  std::deque<std::unique_ptr<TBatch>> FQueue;
  std::vector<std::unique_ptr<TBatch>> FSpare;
  std::exception_ptr FError;
  bool FStopped = false;
  bool FDone = false;
  bool FMakerWaits = false;  // in Put, for room
  bool FTakerWaits = false;  // in Take, for a batch
  bool FStarted = false;  // the owner's own: set by Start, read by Take
  std::thread FMaker;
};

}  // namespace xlr
