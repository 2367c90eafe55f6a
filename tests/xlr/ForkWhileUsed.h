// Forks children while another thread keeps taking one of the reader's locks: a child
// copied while that thread held the lock has no one to let it go, and would wait for ever.
#pragma once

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

// clang 14's AddressSanitizer keeps its own allocator and does not lock it across a fork: a
// child forked while the other thread allocates waits for ever on that allocator's lock,
// whatever the reader does. There these tests prove nothing about the reader; they run in the
// normal build (glibc's malloc is locked across a fork) and under ThreadSanitizer.
#if defined(__SANITIZE_ADDRESS__)
#define XLR_FORKED_CHILDREN_MAY_HANG_IN_MALLOC 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define XLR_FORKED_CHILDREN_MAY_HANG_IN_MALLOC 1
#endif
#endif
#ifdef XLR_FORKED_CHILDREN_MAY_HANG_IN_MALLOC
#define SKIP_WHERE_FORKED_CHILDREN_HANG_IN_MALLOC() \
  GTEST_SKIP() << "AddressSanitizer's allocator can hang a child forked while another thread allocates"
#else
#define SKIP_WHERE_FORKED_CHILDREN_HANG_IN_MALLOC() static_cast<void>(0)
#endif

// ThreadSanitizer's allocator (clang 14) does not lock across a fork the regions that its
// per-thread caches refill from: a child forked while another thread refills waits for ever.
// A warm process seldom refills (ForkWhileUsed below forks from one); in a fresh process every
// first allocation of a size refills, and some children of the tests that fork during a
// process's first call hang in that allocator whatever the reader does. Those run in the
// normal build only.
#if defined(XLR_FORKED_CHILDREN_MAY_HANG_IN_MALLOC) || defined(__SANITIZE_THREAD__)
#define XLR_FRESH_FORKED_CHILDREN_MAY_HANG_IN_MALLOC 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define XLR_FRESH_FORKED_CHILDREN_MAY_HANG_IN_MALLOC 1
#endif
#endif
#ifdef XLR_FRESH_FORKED_CHILDREN_MAY_HANG_IN_MALLOC
#define SKIP_WHERE_FRESH_FORKED_CHILDREN_HANG_IN_MALLOC() \
  GTEST_SKIP() << "the sanitizer's allocator can hang a child forked while another thread of a fresh process allocates"
#else
#define SKIP_WHERE_FRESH_FORKED_CHILDREN_HANG_IN_MALLOC() static_cast<void>(0)
#endif

namespace xlr::test {

// Forks `children` children while another thread calls `use` in a loop (once before the
// first fork); each child calls `read` once and reports whether it returned true. Returns
// how many children did not: those that failed, and those still running ten seconds after
// the last fork (killed).
inline int ForkWhileUsed(const std::function<void()>& use, const std::function<bool()>& read, int children = 200) {
  std::atomic<bool> done{false}, started{false};
  std::thread user([&] {
    use();
    started = true;
    while (!done) use();
  });
  while (!started) std::this_thread::yield();  // each child sees what use left
  std::vector<pid_t> running;
  int failed = 0;
  for (int i = 0; i < children; ++i) {
    const pid_t pid = fork();
    if (pid == 0) {
      bool ok = false;
      try {
        ok = read();
      } catch (...) {
      }
      _exit(ok ? 0 : 1);  // nothing of the parent's is run down in the child
    }
    if (pid < 0) ++failed;
    else running.push_back(pid);
  }
  done = true;
  user.join();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!running.empty()) {
    for (size_t i = 0; i < running.size();) {
      int status = 0;
      if (waitpid(running[i], &status, WNOHANG) == running[i]) {
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
        running[i] = running.back();
        running.pop_back();
      } else {
        ++i;
      }
    }
    if (running.empty()) break;
    if (std::chrono::steady_clock::now() > deadline) {
      for (pid_t pid : running) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        ++failed;
      }
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return failed;
}

}  // namespace xlr::test
