#include "xlr/core/ForkSafeMutex.h"

#include <pthread.h>

namespace xlr {

// The mutexes taken so far, newest first, and the lock of that list. Both are constant
// initialized, so that a mutex used during another file's static initialization finds them.
struct TForkSafeMutexList {
  static inline std::mutex Lock;
  static inline TForkSafeMutex* First = nullptr;

  // Before a fork: the list cannot change and no one else holds any of its mutexes.
  static void Prepare() {
    Lock.lock();
    for (TForkSafeMutex* m = First; m; m = m->FNext) m->FLock.lock();
  }
  // After it, in the parent and in the child alike (the child's one thread took them).
  static void Release() {
    for (TForkSafeMutex* m = First; m; m = m->FNext) m->FLock.unlock();
    Lock.unlock();
  }
};

namespace {

// Registered while the program starts, on one thread: glibc runs the handlers holding a
// lock of its own that pthread_atfork takes as well, so registering on first use, under a
// lock the handlers take, could deadlock against a fork.
[[maybe_unused]] const int gForkHandlers =
    pthread_atfork(TForkSafeMutexList::Prepare, TForkSafeMutexList::Release, TForkSafeMutexList::Release);

}  // namespace

void TForkSafeMutex::List() {
  const std::lock_guard<std::mutex> guard(TForkSafeMutexList::Lock);
  if (FListed.load(std::memory_order_relaxed)) return;
  FNext = TForkSafeMutexList::First;
  if (FNext) FNext->FPrev = this;
  TForkSafeMutexList::First = this;
  FListed.store(true, std::memory_order_release);
}

TForkSafeMutex::~TForkSafeMutex() {
  if (!FListed.load(std::memory_order_acquire)) return;
  const std::lock_guard<std::mutex> guard(TForkSafeMutexList::Lock);
  (FPrev ? FPrev->FNext : TForkSafeMutexList::First) = FNext;
  if (FNext) FNext->FPrev = FPrev;
}

}  // namespace xlr
