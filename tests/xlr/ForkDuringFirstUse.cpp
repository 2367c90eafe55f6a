// Forks children while another thread makes this process's first call of the reader: a child
// copied while that thread was making something the reader makes once would find it half
// made, or its guard held, and wait for ever. A trial needs a process in which nothing was
// read yet, so the test runs this program once per trial.
//
//   xlr-fork-during-first-use open FILE   the first call opens FILE; each child opens it too
//   xlr-fork-during-first-use fold        the first call folds a sheet name's case; so does each child
//
// Prints what the children did; exits 0 when every child read, 1 when one failed or was still
// running some seconds after its fork (killed), 2 when the arguments are wrong.
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "xlr/XlsFile.h"
#include "xlr/core/Utf.h"
#include "xlr/core/XlrStrings.h"

using namespace xlr;

namespace {

constexpr auto HungAfter = std::chrono::seconds(5);
constexpr size_t MaxChildren = 400;

// Opens file, or folds a name's case without one.
bool Read(const char* file) {
  try {
    if (!file) return String_ToLowerInvariant(u"\u00C4RGER") == u"\u00E4rger";
    TXlsFile xls;
    xls.Open(Utf8ToUtf16(file));
    return xls.Get_SheetCount() > 0;
  } catch (...) {
    return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool open = argc == 3 && std::strcmp(argv[1], "open") == 0;
  if (!open && !(argc == 2 && std::strcmp(argv[1], "fold") == 0)) {
    std::fprintf(stderr, "usage: %s open FILE | fold\n", argv[0]);
    return 2;
  }
  const char* file = open ? argv[2] : nullptr;

  std::atomic<bool> go{false}, done{false};
  std::thread first([&] {
    while (!go) std::this_thread::yield();
    Read(file);
    done = true;
  });
  struct TChild {
    pid_t Pid;
    std::chrono::steady_clock::time_point Forked;
  };
  std::vector<TChild> running;
  int failed = 0;
  // The children read once the forking is over (the pipe's last writer gone), so that they
  // leave the processors to the first call and the forks while these last.
  int gate[2];
  if (pipe(gate) != 0) return 2;
  go = true;
  while (!done && running.size() < MaxChildren) {
    const pid_t pid = fork();
    if (pid == 0) {
      close(gate[1]);
      char c;
      while (read(gate[0], &c, 1) < 0) {
      }
      _exit(Read(file) ? 0 : 1);  // nothing of the parent's is run down in the child
    }
    if (pid < 0) ++failed;
    else running.push_back({pid, std::chrono::steady_clock::now()});
  }
  close(gate[1]);
  first.join();
  const size_t children = running.size();
  int hung = 0;
  while (!running.empty()) {
    for (size_t i = 0; i < running.size();) {
      int status = 0;
      bool over = waitpid(running[i].Pid, &status, WNOHANG) == running[i].Pid;
      if (over) {
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
      } else if (std::chrono::steady_clock::now() - running[i].Forked > HungAfter) {
        kill(running[i].Pid, SIGKILL);
        waitpid(running[i].Pid, nullptr, 0);
        ++hung;
        over = true;
      }
      if (over) {
        running[i] = running.back();
        running.pop_back();
      } else {
        ++i;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::printf("%zu children: %d hung, %d failed\n", children, hung, failed);
  return hung || failed ? 1 : 0;
}
