#include "xlr/core/ForkSafeMutex.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <mutex>

namespace xlr {

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free,
              "the lock's word is a futex");

namespace {

// Thread numbers are handed out in order; a thread takes one on its first lock (a relaxed
// add: safe in a signal handler). Constant initialized, so no thread-local constructor runs.
std::atomic<uint32_t> gLastThread{0};
thread_local uint32_t tThread = 0;

uint32_t* FutexWord(std::atomic<uint32_t>& word) { return reinterpret_cast<uint32_t*>(&word); }

}  // namespace

uint32_t TOwnedLock::ThisThread() {
  if (tThread == 0) tThread = gLastThread.fetch_add(1, std::memory_order_relaxed) % (Waiting - 1) + 1;
  return tThread;
}

void TOwnedLock::Wait() {
  const uint32_t self = ThisThread();
  uint32_t word = FWord.load(std::memory_order_relaxed);
  for (;;) {
    if (word == 0) {
      // Taken marked as waited for: others may still sleep on it, and the unlock wakes one.
      if (FWord.compare_exchange_weak(word, self | Waiting, std::memory_order_acquire, std::memory_order_relaxed))
        return;
      continue;
    }
    if (!(word & Waiting) &&
        !FWord.compare_exchange_weak(word, word | Waiting, std::memory_order_relaxed, std::memory_order_relaxed))
      continue;
    syscall(SYS_futex, FutexWord(FWord), FUTEX_WAIT_PRIVATE, word | Waiting, nullptr, nullptr, 0);
    word = FWord.load(std::memory_order_relaxed);
  }
}

void TOwnedLock::WakeOne() { syscall(SYS_futex, FutexWord(FWord), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0); }

// The mutexes taken so far, newest first, and the lock of that list. Both are constant
// initialized, so that a mutex used during another file's static initialization finds them.
struct TForkSafeMutexList {
  static inline TOwnedLock Lock;
  static inline bool LockTakenForFork = false;
  static inline TForkSafeMutex* First = nullptr;

  // Before a fork: the list cannot change and no one else holds any of its mutexes. Those
  // the forking thread holds itself (it forks from a signal handler) stay as they are: to
  // wait for them would be to wait for ever. The list is whole at every step of a change,
  // for a handler that interrupts one.
  static void Prepare() {
    LockTakenForFork = !Lock.HeldByThisThread();
    if (LockTakenForFork) Lock.lock();
    for (TForkSafeMutex* m = First; m; m = m->FNext) {
      m->FTakenForFork = !m->FLock.HeldByThisThread();
      if (m->FTakenForFork) m->FLock.lock();
    }
  }
  // After it, in the parent and in the child alike (the child's one thread took them).
  static void Release() {
    for (TForkSafeMutex* m = First; m; m = m->FNext)
      if (m->FTakenForFork) m->FLock.unlock();
    if (LockTakenForFork) Lock.unlock();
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
  const std::lock_guard<TOwnedLock> guard(TForkSafeMutexList::Lock);
  if (FListed.load(std::memory_order_relaxed)) return;
  FNext = TForkSafeMutexList::First;
  if (FNext) FNext->FPrev = this;
  std::atomic_signal_fence(std::memory_order_seq_cst);  // linked in before it is reachable
  TForkSafeMutexList::First = this;
  FListed.store(true, std::memory_order_release);
}

TForkSafeMutex::~TForkSafeMutex() {
  if (!FListed.load(std::memory_order_acquire)) return;
  const std::lock_guard<TOwnedLock> guard(TForkSafeMutexList::Lock);
  (FPrev ? FPrev->FNext : TForkSafeMutexList::First) = FNext;
  if (FNext) FNext->FPrev = FPrev;
}

}  // namespace xlr
