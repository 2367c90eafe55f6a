#include "xlr/core/ForkSafeMutex.h"

#include <linux/futex.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <mutex>

namespace xlr {

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free,
              "the lock's word is a futex");

namespace {

// This thread's kernel id, asked for on its first lock (gettid: safe in a signal handler),
// and the signal mask a fork under way on this thread blocked. Constant initialized, so no
// thread-local constructor runs.
thread_local uint32_t tThread = 0;
thread_local sigset_t tMaskBeforeFork;

uint32_t* FutexWord(std::atomic<uint32_t>& word) { return reinterpret_cast<uint32_t*>(&word); }

}  // namespace

uint32_t TOwnedLock::ThisThread() {
  if (tThread == 0) tThread = static_cast<uint32_t>(gettid());
  return tThread;
}

void TOwnedLock::BecomeChildThread() { tThread = static_cast<uint32_t>(gettid()); }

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
  // for a handler that interrupts one. Signals stay blocked until the release, so that no
  // handler's fork on this thread can take what this fork took for its own thread's.
  static void Prepare() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &tMaskBeforeFork);
    LockTakenForFork = !Lock.HeldByThisThread();
    if (LockTakenForFork) Lock.lock();
    for (TForkSafeMutex* m = First; m; m = m->FNext) {
      m->FTakenForFork = !m->FLock.HeldByThisThread();
      if (m->FTakenForFork) m->FLock.lock();
    }
  }
  // After it, in the parent: what prepare took is let go.
  static void Parent() {
    for (TForkSafeMutex* m = First; m; m = m->FNext)
      if (m->FTakenForFork) m->FLock.unlock();
    if (LockTakenForFork) Lock.unlock();
    pthread_sigmask(SIG_SETMASK, &tMaskBeforeFork, nullptr);
  }
  // And in the child, whose one thread has an id of its own: what prepare took is let go,
  // and what the forking thread held before is this thread's.
  static void Child() {
    const uint32_t forker = TOwnedLock::ThisThread();
    TOwnedLock::BecomeChildThread();
    for (TForkSafeMutex* m = First; m; m = m->FNext) {
      if (m->FTakenForFork) m->FLock.unlock();
      else m->FLock.TakeOverInChild(forker);
    }
    if (LockTakenForFork) Lock.unlock();
    else Lock.TakeOverInChild(forker);
    pthread_sigmask(SIG_SETMASK, &tMaskBeforeFork, nullptr);
  }
};

namespace {

// Registered once, before the first mutex is listed, and while the program loads: glibc runs
// the handlers holding a lock of its own that pthread_atfork takes as well, so registering
// under a lock the handlers take could deadlock against a fork. pthread_once, as a child
// starts an unfinished one over.
constinit pthread_once_t gForkHandlersOnce = PTHREAD_ONCE_INIT;

void RegisterForkHandlers() {
  pthread_once(&gForkHandlersOnce, [] {
    pthread_atfork(TForkSafeMutexList::Prepare, TForkSafeMutexList::Parent, TForkSafeMutexList::Child);
  });
}

[[maybe_unused]] const bool gForkHandlersAtLoad = (RegisterForkHandlers(), true);

}  // namespace

void TForkSafeMutex::List() {
  RegisterForkHandlers();
  const std::lock_guard<TOwnedLock> guard(TForkSafeMutexList::Lock);
  if (FListed.load(std::memory_order_relaxed)) return;
  FNext = TForkSafeMutexList::First;
  std::atomic_signal_fence(std::memory_order_seq_cst);  // linked in before it is reachable
  TForkSafeMutexList::First = this;
  FListed.store(true, std::memory_order_release);
}

}  // namespace xlr
