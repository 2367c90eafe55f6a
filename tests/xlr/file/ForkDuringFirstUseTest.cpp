// A child forked while another thread makes the reader's first call reads as well: nothing
// the read path makes once is made lazily behind a guard, which the child could find held.
// Each trial is a fresh process (see ForkDuringFirstUse.cpp): only there is the call a first.
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "CorpusFile.h"
#include "xlr/ForkWhileUsed.h"

namespace {

// Trials run several at a time: quicker, and a first call slowed by the others' gives the
// forks more places to land in what it makes. Before the reader made what it needs at load,
// a fold trial hung nearly always, an .xls trial about one in six, an .xlsx one about one
// in fifteen.
constexpr int Trials = 48;
constexpr int AtOnce = 8;

// Runs the program with args once per trial; what it said in the first trial it failed, or
// nothing.
std::string FirstFailedTrial(const std::string& args) {
  const std::string command = std::string("'") + QV_FORK_DURING_FIRST_USE + "' " + args + " 2>&1";
  std::string failure;
  for (int trial = 0; trial < Trials; trial += AtOnce) {
    FILE* pipes[AtOnce] = {};
    for (FILE*& pipe : pipes) pipe = popen(command.c_str(), "r");
    for (int i = 0; i < AtOnce; ++i) {
      if (!pipes[i]) {
        failure = "cannot run " + command;
        continue;
      }
      std::string said;
      char line[256];
      while (std::fgets(line, sizeof line, pipes[i])) said += line;
      const int status = pclose(pipes[i]);
      if ((!WIFEXITED(status) || WEXITSTATUS(status) != 0) && failure.empty())
        failure = "trial " + std::to_string(trial + i + 1) + ": " + said;
    }
    if (!failure.empty()) break;
  }
  return failure;
}

}  // namespace

TEST(ForkDuringFirstUse, SheetNameFold) {
  SKIP_WHERE_FRESH_FORKED_CHILDREN_HANG_IN_MALLOC();
  EXPECT_EQ(FirstFailedTrial("fold"), "");
}

#ifdef QV_SHARED_DIR
TEST(ForkDuringFirstUse, Open) {
  SKIP_WHERE_FRESH_FORKED_CHILDREN_HANG_IN_MALLOC();
  for (const char* file : {"biff8/calamine_date_1904.xls", "xlsx/calamine_inlineStr_cdata.xlsx"})
    EXPECT_EQ(FirstFailedTrial("open '" + qv::test::CorpusFile(file) + "'"), "") << file;
}
#endif
