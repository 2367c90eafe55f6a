// The reader's fork-safe mutexes across forks: a fork from a signal handler on a thread that
// holds one (as a crash reporter forks) returns; one that interrupts the same thread's fork
// (a pre-fork server's SIGCHLD handler) leaves nothing held; and a forked child's thread
// holds what the forking thread held, and nothing another thread held.
#include <pthread.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "xlr/core/FormatSettings.h"
#include "xlr/core/ForkSafeMutex.h"
#include "xlr/core/XlrEncoding.h"

using namespace xlr;

namespace {

constinit TForkSafeMutex gHeld, gOther;
std::atomic<pid_t> gForkedInHandler{0};
std::atomic<bool> gHandlerRan{false};

void ForkInHandler(int) {
  if (gHandlerRan.exchange(true)) return;  // a signal sent again finds the fork done
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  gForkedInHandler = pid < 0 ? -1 : pid;
}

bool ExitedWell(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Run in a process of its own, as a fork that never returns takes every later fork of its
// process with it. Exits 0 when all went well.
[[noreturn]] void ForkFromHandlerWhileHeld() {
  struct sigaction action = {};
  action.sa_handler = ForkInHandler;
  sigemptyset(&action.sa_mask);
  sigaction(SIGUSR1, &action, nullptr);
  std::atomic<bool> held{false}, letGo{false};
  std::thread holder([&] {
    gHeld.lock();
    held = true;
    while (!letGo) std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the signal comes here
    gHeld.unlock();
  });
  while (!held) std::this_thread::yield();
  // ThreadSanitizer defers a signal to a point of its own choosing and now and then never
  // delivers it: the signal is sent again until the handler has run.
  for (int tick = 0; gForkedInHandler == 0; ++tick) {
    if (!gHandlerRan && tick % 100 == 0) pthread_kill(holder.native_handle(), SIGUSR1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (gForkedInHandler < 0 || !ExitedWell(gForkedInHandler)) _exit(1);
  letGo = true;
  holder.join();
  // Another thread's fork, and the mutex taken again in both processes.
  const pid_t later = fork();
  if (later == 0) {
    gHeld.lock();
    gHeld.unlock();
    _exit(0);
  }
  if (later < 0 || !ExitedWell(later)) _exit(2);
  gHeld.lock();
  gHeld.unlock();
  _exit(0);
}

// Runs body in a child process, as a fork that never returns or a lock held for ever takes
// the rest of its process with it. Its exit status, or -1 when it was still running after
// `seconds` (killed with every process it started) or ended otherwise.
int StatusInOwnProcess(const std::function<void()>& body, int seconds) {
  const pid_t process = fork();
  if (process < 0) return -2;
  if (process == 0) {
    setpgid(0, 0);
    body();
    _exit(0);
  }
  setpgid(process, process);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  while (waitpid(process, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(-process, SIGKILL);
      waitpid(process, nullptr, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What a child uses: the code-page cache, a shared slot and a mutex of its own.
bool UseTheReadersLocks() {
  const bool pages = TXlrEncoding::GetEncoding(1250) && TXlrEncoding::GetEncoding(1252) && TXlrEncoding::GetEncoding(437);
  const bool settings = TXlrFormatSettings::Current() != nullptr;
  gHeld.lock();
  gHeld.unlock();
  return pages && settings;
}

// A pre-fork server: its SIGCHLD handler forks a replacement for each child that ends,
// while its main loop forks children too, so that a handler's fork often comes between the
// prepare and parent handlers of the main loop's fork.
constexpr int StormForks = 200;
pid_t gStormChildren[2 * StormForks + 8];
std::atomic<int> gStormChildCount{0}, gHandlerForks{0};

void KeepStormChild(pid_t pid) {
  if (pid > 0) gStormChildren[gStormChildCount++] = pid;
}

void ForkReplacement(int) {
  const int saved = errno;
  if (gHandlerForks++ < StormForks) {
    const pid_t pid = fork();
    if (pid == 0) _exit(UseTheReadersLocks() ? 0 : 1);
    KeepStormChild(pid);
  }
  errno = saved;
}

// Exits 0 when every child and the server itself could use the locks afterwards; 1 when a
// child failed, 2 when one was still running 10 s after the last fork (killed).
[[noreturn]] void ForkStorm() {
  UseTheReadersLocks();  // every lock listed, as in a server that has read before
  struct sigaction action = {};
  action.sa_handler = ForkReplacement;
  sigemptyset(&action.sa_mask);
  sigaction(SIGCHLD, &action, nullptr);
  for (int i = 0; i < StormForks; ++i) {
    const pid_t pid = fork();
    if (pid == 0) _exit(UseTheReadersLocks() ? 0 : 1);
    KeepStormChild(pid);
  }
  sigset_t chld;
  sigemptyset(&chld);
  sigaddset(&chld, SIGCHLD);
  sigprocmask(SIG_BLOCK, &chld, nullptr);
  int result = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (int i = 0; i < gStormChildCount; ++i) {
    int status = 0;
    pid_t done;
    while ((done = waitpid(gStormChildren[i], &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (done == 0) {
      kill(gStormChildren[i], SIGKILL);
      waitpid(gStormChildren[i], nullptr, 0);
      result = 2;
    } else if (result == 0 && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
      result = 1;
    }
  }
  if (result == 0 && !UseTheReadersLocks()) result = 1;  // hangs when a lock was left held
  _exit(result);
}

// A fork by the thread that holds gHeld, while another thread holds gOther for a while:
// in the child gOther is free (prepare waited for it) and gHeld is the child's own thread's,
// so the child can fork while it still holds it, and let it go. Exits 0 when all went so.
[[noreturn]] void ForkWhileThisAndAnotherThreadHold() {
  std::atomic<bool> held{false}, forked{false};
  std::thread other([&] {
    gOther.lock();
    held = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the fork waits for it
    gOther.unlock();
    // Still running when the fork copies the process: ThreadSanitizer reports a thread that
    // had ended unjoined by then as leaked when the child exits.
    while (!forked) std::this_thread::yield();
  });
  while (!held) std::this_thread::yield();
  gHeld.lock();
  const pid_t child = fork();
  if (child == 0) {
    gOther.lock();
    gOther.unlock();
    // Held since before the fork: a fork now leaves it as it is, as the forking thread's.
    const pid_t grandchild = fork();
    if (grandchild == 0) {
      gHeld.unlock();
      _exit(UseTheReadersLocks() ? 0 : 1);
    }
    gHeld.unlock();
    _exit(grandchild > 0 && ExitedWell(grandchild) && UseTheReadersLocks() ? 0 : 1);
  }
  forked = true;
  gHeld.unlock();
  other.join();
  _exit(child > 0 && ExitedWell(child) ? 0 : 1);
}

}  // namespace

TEST(ForkSafeMutex, ForkFromSignalHandlerOnHoldingThreadReturns) {
  const int status = StatusInOwnProcess(ForkFromHandlerWhileHeld, 10);
  EXPECT_NE(status, -1) << "a fork never returned (10 s)";
  EXPECT_EQ(status, 0) << "1: the fork in the handler failed; 2: the later fork failed";
}

// Before signals were blocked across a fork's handlers, the handler's fork took the locks
// the main loop's fork had taken for its own thread's, neither fork let them go, and the
// server and its children waited for ever.
TEST(ForkSafeMutex, ForksFromASigchldHandlerDuringTheSameThreadsForkLeaveNothingHeld) {
  const int status = StatusInOwnProcess(ForkStorm, 30);
  EXPECT_EQ(status, 0) << "-1: the server hung; 1: a child failed; 2: a child hung";
}

TEST(ForkSafeMutex, AForkedChildsThreadHoldsWhatTheForkingThreadHeld) {
  EXPECT_EQ(StatusInOwnProcess(ForkWhileThisAndAnotherThreadHold, 20), 0) << "-1: hung; 1: a child failed";
}
