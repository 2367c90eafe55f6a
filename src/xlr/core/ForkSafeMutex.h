// A mutex that a forked child can take.
#pragma once

#include <atomic>
#include <mutex>

namespace xlr {

// fork() copies a mutex that another thread holds as held, and the child has no thread to
// let it go: the child would wait for ever on the reader's caches and slots. Every mutex of
// this kind that was ever taken is taken by the forking thread just before the fork and let
// go just after it, in parent and child (pthread_atfork), so that the child finds it free
// and what it guards whole. A mutex is listed for this on its first use, which keeps the
// constructor constant: a static one is ready before any code runs.
//
// Whoever holds one must take no other and make none, or a fork could deadlock.
class TForkSafeMutex {
public:
  constexpr TForkSafeMutex() noexcept = default;
  ~TForkSafeMutex();
  TForkSafeMutex(const TForkSafeMutex&) = delete;
  TForkSafeMutex& operator=(const TForkSafeMutex&) = delete;

  void lock() {
    if (!FListed.load(std::memory_order_acquire)) List();
    FLock.lock();
  }
  void unlock() { FLock.unlock(); }

private:
  friend struct TForkSafeMutexList;
  void List();

  std::mutex FLock;
  std::atomic<bool> FListed{false};
  TForkSafeMutex* FPrev = nullptr;
  TForkSafeMutex* FNext = nullptr;
};

}  // namespace xlr
