// Every unencrypted package of the real-file corpus loads into the model. (The cell values
// themselves are compared with the expected dumps by the corpus tests over xlr-dump.) Built
// only with the corpus.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "CorpusFile.h"
#include "XlsxTestLoad.h"
#include "xlr/core/Utf.h"

#ifdef QV_SHARED_DIR
using namespace xlr;
using namespace xlr::test;

namespace {

// One manifest row kept for loading: the file name and its variant text.
struct CorpusFile {
  std::string Name;
  std::string Variant;
};

// Reads the manifest's rows after the header, keeping those whose fifth tab-separated field starts
// with one of the four package kinds and a space. An unreadable manifest adds a failure and yields
// an empty list, which the test's ASSERT then stops on.
std::vector<CorpusFile> PackagesOfTheCorpus() {
  std::vector<CorpusFile> files;
  const std::string path = std::string(QV_SHARED_DIR) + "/corpus/MANIFEST.tsv";
  std::ifstream manifest(path);
  if (!manifest) ADD_FAILURE() << "cannot read " << path;
  std::string line;
  std::getline(manifest, line);  // header
  while (std::getline(manifest, line)) {
    std::istringstream fields(line);
    std::string name, repo, path, commit, variant;
    std::getline(fields, name, '\t');
    std::getline(fields, repo, '\t');
    std::getline(fields, path, '\t');
    std::getline(fields, commit, '\t');
    std::getline(fields, variant, '\t');
    for (const char* kind : {"xlsx ", "xlsm ", "xltx ", "xltm "})
      if (variant.rfind(kind, 0) == 0) files.push_back({name, variant});
  }
  return files;
}

// Reads the whole file as raw bytes.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

// A file that throws is reported with its name and the loop goes on, so one bad file does not hide
// the others.
TEST(XlsxCorpus, EveryUnencryptedPackageLoads) {
  const std::vector<CorpusFile> files = PackagesOfTheCorpus();
  ASSERT_FALSE(files.empty());
  for (const CorpusFile& c : files) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<TestExcelFile> f;
    try {
      f = LoadPackage(ReadFile(qv::test::CorpusFile(c.Name)));
    } catch (const EXlrException& e) {
      ADD_FAILURE() << c.Name << ": " << Utf16ToUtf8(e.Message());
      continue;
    }
    EXPECT_GT(f->SheetCount(), 0);
    EXPECT_EQ(f->SheetCount(), f->Globals().Get_SheetCount());
  }
}
#endif
