/*
 * Allocates a block ahead of need on one shared background thread and faults in its pages, so the
 * owner can take it ready to use. TBlockAhead::Prepare puts a shared TState on the queue of the
 * lazily started TAheadThread. The thread's Make allocates and faults in the block, then under the
 * state's mutex either publishes Block and Ready and notifies, or frees it when the owner has
 * already dropped it. Take waits on Done; Drop sets Dropped and frees whatever has been published.
 * Because the state is shared, it outlives its owner until the thread is done with it.
 */
#include "xlr/core/BlockAhead.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "xlr/core/Background.h"

#if defined(__linux__)
#include <sys/mman.h>
#ifndef MADV_POPULATE_WRITE
// Where the headers lack the name, the call is still made; a system without it makes madvise fail,
// and the byte loop takes over.
#define MADV_POPULATE_WRITE 23
#endif
#endif

namespace xlr {

struct TBlockAhead::TState {
  size_t Bytes = 0;
  std::mutex Mutex;
  std::condition_variable Done;
  void* Block = nullptr;
  bool Ready = false;
  bool Dropped = false;  // the owner went: the block is freed when made

  // Allocation and faulting run outside the lock, so Take and Drop are not held up. A failed
  // nothrow allocation leaves p null, still marked Ready, so Take then returns null.
  void Make() {
    void* p = ::operator new(Bytes, std::nothrow);
    if (p) FaultInForWrite(p, Bytes);
    std::unique_lock<std::mutex> lock(Mutex);
    // Because Drop sets Dropped under the same lock, exactly one side frees: Drop frees a block
    // already published, and Make frees one made after the drop.
    if (Dropped) {
      lock.unlock();
      ::operator delete(p);
      return;
    }
    Block = p;
    Ready = true;
    Done.notify_all();
  }
};

namespace {

// The one thread that makes blocks ahead, started on first need.
class TAheadThread {
public:
  // A function-local static is destroyed at program exit, and its destructor stops and joins the
  // thread.
  static TAheadThread& Get() {
    static TAheadThread thread;
    return thread;
  }
  // False when no thread can be had.
  bool Add(std::shared_ptr<TBlockAhead::TState> state) {
    const std::lock_guard<std::mutex> lock(FMutex);
    // After one failed thread start, every later Prepare goes without a block made ahead.
    if (FFailed || FStop) return false;
    if (!FThread.joinable()) {
      try {
        FThread = std::thread([this] { Run(); });
      } catch (const std::system_error&) {
        FFailed = true;
        return false;
      }
    }
    FJobs.push_back(std::move(state));
    FChanged.notify_one();
    return true;
  }
  ~TAheadThread() {
    {
      const std::lock_guard<std::mutex> lock(FMutex);
      FStop = true;
      FChanged.notify_one();
    }
    if (FThread.joinable()) FThread.join();
  }

private:
  void Run() {
    std::unique_lock<std::mutex> lock(FMutex);
    for (;;) {
      FChanged.wait(lock, [&] { return FStop || !FJobs.empty(); });
      // The wait returns on stop or on work, so jobs still queued at stop are made first; the loop
      // exits only when stopped with the queue empty.
      if (FJobs.empty()) return;
      std::shared_ptr<TBlockAhead::TState> job = std::move(FJobs.front());
      FJobs.pop_front();
      // The queue lock is released during Make so that Add can queue more jobs meanwhile.
      lock.unlock();
      job->Make();
      // The thread's reference is dropped before relocking, so a state that its owner has already
      // left is freed here.
      job.reset();
      lock.lock();
    }
  }

  std::mutex FMutex;
  std::condition_variable FChanged;
  std::deque<std::shared_ptr<TBlockAhead::TState>> FJobs;
  std::thread FThread;
  bool FStop = false;
  bool FFailed = false;
};

}  // namespace

void FaultInForWrite(void* p, size_t bytes) {
  constexpr uintptr_t Page = 4096;
  // Begin is rounded up and end down to whole pages; for example p 0x1010 and bytes 0x3000 give
  // begin 0x2000 and end 0x4000, which is two pages.
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(p) + Page - 1) & ~(Page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(Page - 1);
  // A range holding no whole page is left alone.
  if (end <= begin) return;
#if defined(__linux__)
  if (madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE) == 0) return;
#endif
  // Without the system's way (before Linux 5.14): a byte of every page written back.
  for (uintptr_t a = begin; a < end; a += Page) {
    volatile unsigned char* byte = reinterpret_cast<volatile unsigned char*>(a);
    *byte = *byte;
  }
}

TBlockAhead::~TBlockAhead() { Drop(); }

void TBlockAhead::Drop() noexcept {
  if (!FState) return;
  void* block = nullptr;
  {
    const std::lock_guard<std::mutex> lock(FState->Mutex);
    FState->Dropped = true;
    block = std::exchange(FState->Block, nullptr);
  }
  ::operator delete(block);
  FState.reset();
}

void TBlockAhead::Prepare(size_t bytes) {
  Drop();
  // Without a queued state, FState stays null and Take returns null.
  if (bytes < MinBytes || UsableCores() < 2) return;
  auto state = std::make_shared<TState>();
  state->Bytes = bytes;
  if (TAheadThread::Get().Add(state)) FState = std::move(state);
}

void* TBlockAhead::Take(size_t bytes) {
  // A block too small for this request stays pending for a later Take.
  if (!FState || FState->Bytes < bytes) return nullptr;
  void* block = nullptr;
  {
    std::unique_lock<std::mutex> lock(FState->Mutex);
    // Block may be null here when the allocation failed.
    FState->Done.wait(lock, [&] { return FState->Ready; });
    block = std::exchange(FState->Block, nullptr);
  }
  FState.reset();
  return block;
}

}  // namespace xlr
