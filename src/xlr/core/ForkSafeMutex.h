// A mutex that a forked child can take.
#pragma once

#include <atomic>
#include <cstdint>

namespace xlr {

// A lock that knows which thread holds it: the word that is the lock holds that thread's
// number, so no signal can come between taking it and saying who took it. Constant
// initialized; free of any other lock, allocation or thread-local constructor, so that a
// fork handler may test and take it from a signal handler.
class TOwnedLock {
public:
  constexpr TOwnedLock() noexcept = default;
  TOwnedLock(const TOwnedLock&) = delete;
  TOwnedLock& operator=(const TOwnedLock&) = delete;

  void lock() {
    uint32_t free = 0;
    if (!FWord.compare_exchange_strong(free, ThisThread(), std::memory_order_acquire, std::memory_order_relaxed))
      Wait();
  }
  void unlock() {
    if (FWord.exchange(0, std::memory_order_release) & Waiting) WakeOne();
  }
  bool HeldByThisThread() const { return (FWord.load(std::memory_order_relaxed) & ~Waiting) == ThisThread(); }

private:
  friend struct TForkSafeMutexList;
  static constexpr uint32_t Waiting = 0x80000000u;  // a thread sleeps on the word
  // This thread's number: its kernel id, unique among the threads alive, never 0 and below
  // the Waiting bit (the kernel's ids stay below 2^22).
  static uint32_t ThisThread();
  // In a forked child, on its one thread: it takes the child's own id, and a lock that the
  // thread that forked held (id forker) is this thread's. Nobody waits in the child.
  static void BecomeChildThread();
  void TakeOverInChild(uint32_t forker) {
    if ((FWord.load(std::memory_order_relaxed) & ~Waiting) == forker)
      FWord.store(ThisThread(), std::memory_order_relaxed);
  }
  void Wait();
  void WakeOne();

  std::atomic<uint32_t> FWord{0};  // 0 when free, else the holder's number (| Waiting)
};

// fork() copies a mutex that another thread holds as held, and the child has no thread to
// let it go: the child would wait for ever on the reader's caches and slots. Every mutex of
// this kind that was ever taken is taken by the forking thread just before the fork and let
// go just after it, in parent and child (pthread_atfork), so that the child finds it free
// and what it guards whole. A mutex is listed for this on its first use, which keeps the
// constructor constant: a static one is ready before any code runs. It stays listed and is
// never destroyed (its destructor is trivial), so it must live as long as the program:
// declare it static (constinit).
//
// A fork from a signal handler (a crash reporter's) may interrupt a thread that holds one:
// that one is left as it is, held by the thread that will let it go once the handler
// returns, in the parent and, should the child return from the handler, in the child (whose
// thread takes over what the forking thread held). (Were another thread forking at that
// moment, waiting for it, neither fork could go on.) Signals are blocked on the forking
// thread from the prepare handler to the parent's or child's handler, so that a fork from a
// signal handler cannot come between what prepare took and its release.
//
// Whoever holds one must take no other and make none, or a fork could deadlock.
//
// The reader's rules for threads and forks, then: every lock of its own that a child may
// take is one of these; nothing the read path needs is made on first use behind a guard (a
// function-local static's guard is a lock too; see MadeAtLoad.h), so that threads started by
// a caller's start-up code find it made or make it once; and nothing it uses is destroyed at
// exit (see NeverDestroyed.h), so that a thread may read while the program exits. The locks
// and the state inside what the reader calls are outside these rules: OpenSSL's own, and the
// C library's for iconv (code pages without a table of ours), locales and memory. Whether a
// child forked while another thread holds one of those can go on is up to OpenSSL and the C
// library; so is OpenSSL's own clean-up at exit (OPENSSL_cleanup, registered with atexit when
// OpenSSL starts): a program that reads encrypted files while it exits, from a thread or
// from its own exit code, switches that off (OPENSSL_INIT_NO_ATEXIT) and cleans up itself.
class TForkSafeMutex {
public:
  constexpr TForkSafeMutex() noexcept = default;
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

  TOwnedLock FLock;
  std::atomic<bool> FListed{false};
  bool FTakenForFork = false;  // by the fork under way, to be let go after it
  TForkSafeMutex* FNext = nullptr;
};

}  // namespace xlr
