#include <gtest/gtest.h>

#include "CorpusFile.h"
#include "EncryptedPackageBuilder.h"
#include "xlr/XlsFile.h"
#include "xlr/core/Utf.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/ooxml/XlsxTestPackage.h"

using namespace xlr;
using xlr::test::AgilePackage;
using xlr::test::StandardPackage;
using xlr::test::XlsxBuilder;

namespace {

std::vector<uint8_t> SmallWorkbook() {
  XlsxBuilder b;
  b.Sheet("Data", "<row r=\"1\"><c r=\"A1\"><v>2.5</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>plain</t></is></c></row>");
  return b.Build();
}

TXlsErr OpenError(TXlsFile& xls, const std::vector<uint8_t>& file, TFileFormats format = TFileFormats::Automatic) {
  TMemoryStream s(file);
  try {
    xls.Open(s, format);
  } catch (const EXlrXlsAdapterException& e) {
    return e.ErrorCode();
  }
  return TXlsErr::ErrInternal;
}

}  // namespace

// The workbook object opens the container once and reads the package decrypted from it.
TEST(EncryptedWorkbook, OpensThroughTheWorkbookObject) {
  const std::vector<uint8_t> plain = SmallWorkbook();
  AgilePackage agile;
  StandardPackage standard;
  standard.Password = u"VelvetSweatshop";
  for (auto format : {TFileFormats::Automatic, TFileFormats::Xlsx}) {
    TXlsFile xls;
    xls.Protection().Set_OpenPassword(u"secret");
    ASSERT_EQ(OpenError(xls, agile.Build(plain), format), TXlsErr::ErrInternal);
    EXPECT_EQ(xls.GetSheetName(1), u"Data");
    EXPECT_EQ(xls.GetCellValue(1, 1).AsNumber(), 2.5);
    EXPECT_EQ(xls.GetCellValue(1, 2).AsString().Value(), u"plain");

    // The default password needs none, whatever was given.
    ASSERT_EQ(OpenError(xls, standard.Build(plain), format), TXlsErr::ErrInternal);
    EXPECT_EQ(xls.GetCellValue(1, 1).AsNumber(), 2.5);

    xls.Protection().Set_OpenPassword(u"Secret");
    EXPECT_EQ(OpenError(xls, agile.Build(plain), format), TXlsErr::ErrInvalidPassword);
  }
}

// A real file's shape: the package's directory entry says more than its sector chain
// holds, which still holds all the package's size field names.
TEST(EncryptedWorkbook, PackageChainShorterThanItsDirectoryEntry) {
  std::string rows;
  for (int r = 1; r <= 2000; ++r)
    rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" +
            std::to_string(r * 7919 % 100003) + "</v></c></row>";
  XlsxBuilder b;
  b.Sheet("Data", rows);
  const std::vector<uint8_t> plain = b.Build();
  StandardPackage p;
  const std::vector<uint8_t> package = p.Package(plain);
  ASSERT_GE(package.size(), 4096u);  // a regular stream, as the real file's
  xlr::test::Ole2Builder ole;
  ole.AddStream(u"EncryptionInfo", p.Info());
  const int sid = ole.AddStream(u"EncryptedPackage", package);
  std::vector<uint8_t> file = ole.Build();
  ole.SetDir(file, sid, xlr::test::Ole2Builder::DirSize, uint32_t(package.size() + 1744));
  TXlsFile xls;
  xls.Protection().Set_OpenPassword(p.Password);
  ASSERT_EQ(OpenError(xls, file), TXlsErr::ErrInternal);
  EXPECT_EQ(xls.Get_RowCount(), 2000);
  for (int r : {1, 1000, 2000}) EXPECT_EQ(xls.GetCellValue(r, 1).AsNumber(), r * 7919 % 100003) << r;
}

TEST(EncryptedWorkbook, StandardPackageEndingInAPartOfABlock) {
  // The bytes of an unfinished block after the whole ones are no part of the package.
  const std::vector<uint8_t> plain = SmallWorkbook();
  for (size_t tail : {size_t(1), size_t(8), size_t(15), size_t(40)}) {
    StandardPackage standard;
    standard.Password = u"VelvetSweatshop";
    standard.Tail = std::vector<uint8_t>(tail, 0xA5);
    TXlsFile xls;
    ASSERT_EQ(OpenError(xls, standard.Build(plain)), TXlsErr::ErrInternal) << tail;
    EXPECT_EQ(xls.GetCellValue(1, 1).AsNumber(), 2.5);
  }
}

TEST(EncryptedWorkbook, HandlerAskedOnce) {
  TXlsFile xls;
  int calls = 0;
  xls.Protection().OnPassword = [&](TOnPasswordEventArgs& args) {
    ++calls;
    EXPECT_EQ(args.Xls(), &xls);
    args.Password = u"secret";
  };
  ASSERT_EQ(OpenError(xls, AgilePackage().Build(SmallWorkbook())), TXlsErr::ErrInternal);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(xls.GetCellValue(1, 1).AsNumber(), 2.5);
}

#ifdef QV_SHARED_DIR
// A real package written by a spreadsheet program, with the default password.
TEST(EncryptedWorkbook, CorpusFileWithTheDefaultPassword) {
  TXlsFile xls;
  xls.Open(Utf8ToUtf16(qv::test::CorpusFile("xlsx-enc/poi_58616.xlsx")));
  EXPECT_GE(xls.Get_SheetCount(), 1);
}
#endif
