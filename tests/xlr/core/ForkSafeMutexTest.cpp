// A fork from a signal handler, on a thread that holds one of the reader's fork-safe mutexes
// (as a crash reporter forks), returns, and the process forks as before afterwards.
#include <pthread.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "xlr/core/ForkSafeMutex.h"

using namespace xlr;

namespace {

constinit TForkSafeMutex gHeld;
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

}  // namespace

TEST(ForkSafeMutex, ForkFromSignalHandlerOnHoldingThreadReturns) {
  const pid_t process = fork();
  ASSERT_GE(process, 0);
  if (process == 0) ForkFromHandlerWhileHeld();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int status = 0;
  while (waitpid(process, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(process, SIGKILL);
      waitpid(process, nullptr, 0);
      FAIL() << "a fork never returned (10 s)";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the fork in the handler failed; 2: the later fork failed";
}
