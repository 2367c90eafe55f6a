// A child forked while another thread makes the reader's first call reads as well: nothing
// the read path makes once is made lazily behind a guard, which the child could find held.
// Each trial is a fresh process (see ForkDuringFirstUse.cpp): only there is the call a first.
#include <string>

#include <gtest/gtest.h>

#include "CorpusFile.h"
#include "xlr/ForkWhileUsed.h"
#include "xlr/FreshProcesses.h"

namespace {

// Before the reader made what it needs at load, a fold trial hung nearly always, an .xls
// trial about one in six, an .xlsx one about one in fifteen.
constexpr int Trials = 48;

std::string FirstFailedTrial(const std::string& args) {
  return xlr::test::FirstFailedTrial(std::string("'") + QV_FORK_DURING_FIRST_USE + "' " + args, Trials);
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
