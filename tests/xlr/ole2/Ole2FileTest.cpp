#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>

#include "xlr/core/XlrMessages.h"
#include "xlr/core/XlrStream.h"
#include "xlr/ole2/Ole2File.h"
#include "xlr/ole2/Ole2Builder.h"

using namespace xlr;
using xlr::test::Ole2Builder;

namespace {

std::vector<uint8_t> Pattern(size_t n, uint8_t seed = 1) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 7 + seed + (i >> 8));
  return v;
}

std::vector<uint8_t> ReadAll(TOle2File& f) {
  std::vector<uint8_t> out(size_t(f.Length()));
  f.Read(out.data(), out.size());
  return out;
}

}  // namespace

TEST(Ole2File, ReadsStreamsByName) {
  Ole2Builder b;
  const auto small = Pattern(300), big = Pattern(9000, 3);
  b.AddStream(u"Workbook", big);
  b.AddStream(u"Small", small);
  auto bytes = b.Build();
  TMemoryStream s(bytes);
  TOle2File f(s);
  ASSERT_FALSE(f.NotOleDoc());
  ASSERT_TRUE(f.SelectStream(u"Workbook"));
  EXPECT_EQ(ReadAll(f), big);
  ASSERT_TRUE(f.SelectStream(u"small"));
  EXPECT_EQ(ReadAll(f), small);
}

// Real files from other writers: every compound file of the corpus opens, and its
// workbook stream (or the streams of an encrypted package) reads to the end.
TEST(Ole2File, CorpusContainersRead) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(QV_SHARED_DIR) / "corpus" / "files";
  if (!fs::exists(root)) GTEST_SKIP() << "no corpus";
  int containers = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().string());
    TFileStream s(entry.path().string());
    TOle2File f(s, true);
    if (f.NotOleDoc()) {
      EXPECT_EQ(s.Position(), 0);
      continue;
    }
    ++containers;
    bool any = false;
    for (const char16_t* name : {u"Workbook", u"Book", u"EncryptionInfo", u"EncryptedPackage"}) {
      if (!f.SelectStream(name, true)) continue;
      any = true;
      std::vector<uint8_t> bytes(size_t(f.Length()));
      EXPECT_NO_THROW(f.Read(bytes.data(), bytes.size()));
      EXPECT_TRUE(f.NextEof(0));
    }
    EXPECT_TRUE(any);
  }
  EXPECT_GT(containers, 40);
}
