// Runs a helper program once per trial, each a fresh process: what happens only in a process
// in which nothing was read yet, or only while it starts or exits.
#pragma once

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace xlr::test {

// Runs `command` (a shell command line) `trials` times, `atOnce` at a time: quicker, and a
// trial slowed by the others' gives a race more room. A trial still running after
// `deadlineSeconds` is killed. Returns what the first failed trial said and how it ended,
// or "" when every trial exited 0 (and, when `silent`, said nothing: a sanitizer's report
// from another thread while the process exits need not change its exit status).
inline std::string FirstFailedTrial(const std::string& command, int trials, bool silent = false, int atOnce = 8,
                                    int deadlineSeconds = 60) {
  const std::string run = "timeout -s KILL " + std::to_string(deadlineSeconds) + " " + command + " 2>&1";
  std::string failure;
  for (int trial = 0; trial < trials && failure.empty(); trial += atOnce) {
    const int n = std::min(atOnce, trials - trial);
    std::FILE* pipes[64] = {};
    for (int i = 0; i < n && i < 64; ++i) pipes[i] = popen(run.c_str(), "r");
    for (int i = 0; i < n && i < 64; ++i) {
      if (!pipes[i]) {
        failure = "cannot run " + run;
        continue;
      }
      std::string said;
      char line[256];
      while (std::fgets(line, sizeof line, pipes[i])) said += line;
      const int status = pclose(pipes[i]);
      if ((!WIFEXITED(status) || WEXITSTATUS(status) != 0 || (silent && !said.empty())) && failure.empty()) {
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        failure = "trial " + std::to_string(trial + i + 1) + " ended " +
                  (code == 137 ? std::string("killed (hung or crashed)") : "with " + std::to_string(code)) + ": " + said;
      }
    }
  }
  return failure;
}

}  // namespace xlr::test
