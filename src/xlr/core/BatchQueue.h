// Batches handed from a thread that makes them to one that takes them, in order, with
// at most a few waiting; taken batches can be given back to be filled again.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "xlr/core/SpinWait.h"

namespace xlr {

template <class TBatch>
class TBatchQueue {
public:
  // Thrown on the making side once the taking side has stopped.
  struct TStopped {};

  explicit TBatchQueue(size_t depth) : FDepth(depth) {}

  // Making side: a batch to fill, one given back if there is one.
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
  void Put(std::unique_ptr<TBatch> batch) {
    std::unique_lock<std::mutex> lock(FMutex);
    FChanged.Wait(lock, [&] { return FStopped || FQueue.size() < FDepth; });
    if (FStopped) throw TStopped();
    FQueue.push_back(std::move(batch));
    FChanged.Changed();
  }
  // The making side is done (called however it ends): a taker waiting on an empty queue
  // gets null.
  void Close() {
    const std::lock_guard<std::mutex> lock(FMutex);
    FClosed = true;
    FChanged.Changed();
  }

  // Taking side: the next batch (waits for one), null when the making side closed with
  // none left.
  std::unique_ptr<TBatch> Take() {
    std::unique_lock<std::mutex> lock(FMutex);
    FChanged.Wait(lock, [&] { return !FQueue.empty() || FClosed; });
    return PopFront();
  }
  // The same, waiting at most `wait`: null with timedOut set when none came in time.
  std::unique_ptr<TBatch> TakeFor(std::chrono::microseconds wait, bool& timedOut) {
    std::unique_lock<std::mutex> lock(FMutex);
    timedOut = !FChanged.WaitUntil(lock, std::chrono::steady_clock::now() + wait, [&] { return !FQueue.empty() || FClosed; });
    return timedOut ? nullptr : PopFront();
  }
  // A taken batch, to be filled again (cleared by the caller).
  void GiveBack(std::unique_ptr<TBatch> batch) {
    const std::lock_guard<std::mutex> lock(FMutex);
    FSpare.push_back(std::move(batch));
  }
  // The taking side stops: the making side stops at its next hand-over.
  void Stop() {
    const std::lock_guard<std::mutex> lock(FMutex);
    FStopped = true;
    FChanged.Changed();
  }

private:
  // The first batch waiting (null when none), taken out; under the lock.
  std::unique_ptr<TBatch> PopFront() {
    if (FQueue.empty()) return nullptr;
    std::unique_ptr<TBatch> batch = std::move(FQueue.front());
    FQueue.pop_front();
    FChanged.Changed();
    return batch;
  }

  const size_t FDepth;
  std::mutex FMutex;
  TSpinWait FChanged;
  std::deque<std::unique_ptr<TBatch>> FQueue;
  std::vector<std::unique_ptr<TBatch>> FSpare;
  bool FStopped = false;
  bool FClosed = false;
};

// Held by the taking side while the making side runs on its thread: however the taking
// side leaves, the queue is stopped and the thread joined first.
template <class TBatch>
class TBatchQueueJoin {
public:
  TBatchQueueJoin(TBatchQueue<TBatch>& queue, std::thread& maker) : FQueue(queue), FMaker(maker) {}
  TBatchQueueJoin(const TBatchQueueJoin&) = delete;
  TBatchQueueJoin& operator=(const TBatchQueueJoin&) = delete;
  ~TBatchQueueJoin() {
    FQueue.Stop();
    FMaker.join();
  }

private:
  TBatchQueue<TBatch>& FQueue;
  std::thread& FMaker;
};

}  // namespace xlr
