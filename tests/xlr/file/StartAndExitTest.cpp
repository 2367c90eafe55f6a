// The reader used before the library's own start-up code has run, after the library's
// statics would be run down at exit, and on a thread still reading while main returns:
// whatever the read path needs is a constant, or made once by whichever thread asks first,
// and never destroyed. Each trial is a fresh process (see StartAndExit.cpp).
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "CorpusFile.h"
#include "xlr/FreshProcesses.h"
#include "xlr/crypt/EncryptedPackageBuilder.h"
#include "xlr/ooxml/XlsxTestPackage.h"

namespace {

using xlr::test::FirstFailedTrial;

std::string Helper(const std::string& args) { return std::string("'") + QV_START_AND_EXIT + "' " + args; }

// An agile-encrypted workbook (password "secret"), written into the build folder once.
std::string AgileFile() {
  static const std::string path = [] {
    xlr::test::XlsxBuilder plain;
    plain.Sheet("Data", "<row r=\"1\"><c r=\"A1\"><v>2.5</v></c></row>");
    const std::vector<uint8_t> file = xlr::test::AgilePackage().Build(plain.Build());
    const auto dir = std::filesystem::path(QV_BINARY_DIR) / "start-and-exit";
    std::filesystem::create_directories(dir);
    const auto p = dir / "agile.xlsx";
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    return p.string();
  }();
  return path;
}

}  // namespace

// From a caller's start-up code, the block keys of the agile verifier were still empty
// ("Invalid password"); from its exit code, already freed.
TEST(StartAndExit, AnAgileFileOpensAtStartAndAtExit) {
  for (const char* when : {"start", "exit"})
    EXPECT_EQ(FirstFailedTrial(Helper(std::string(when) + " '" + AgileFile() + "' secret"), 4, true), "") << when;
}

// A thread that opens encrypted files while main returns, and twice more after the library's
// statics would have been run down: the encryption factory's slot was destroyed under it
// (UndefinedBehaviorSanitizer: invalid vptr; AddressSanitizer: use after free).
TEST(StartAndExit, AThreadReadsWhileMainReturns) {
  EXPECT_EQ(FirstFailedTrial(Helper("reading '" + AgileFile() + "' secret"), 8, true), "");
}

#ifdef QV_SHARED_DIR
// Eight threads started by a caller's start-up code open an .xls and an .xlsx before the
// library's own start-up code has run. Before the values made at load were made once by
// whichever thread asks first, about one process in fifty crashed or hung (a segmentation
// fault in the namespace tables, a damaged heap, a thread spinning in a map), and
// ThreadSanitizer reported the races in every run.
TEST(StartAndExit, ThreadsStartedByACallersStartUpCodeRead) {
  const std::string files = "'" + qv::test::CorpusFile("biff8/calamine_date_1904.xls") + "' '" +
                            qv::test::CorpusFile("xlsx/calamine_inlineStr_cdata.xlsx") + "'";
  EXPECT_EQ(FirstFailedTrial(Helper("threads " + files), 320, true), "");
}
#endif
