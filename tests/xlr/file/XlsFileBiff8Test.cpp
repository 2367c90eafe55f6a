// Excel 97-2003 workbooks through the workbook object: compound files whose BIFF8 stream
// is built record by record.
#include <gtest/gtest.h>

#include "xlr/XlsFile.h"
#include "xlr/biff/BiffBuilder.h"
#include "xlr/core/XlrStream.h"
#include "xlr/ole2/Ole2Builder.h"

using namespace xlr;
using namespace xlr::test;

namespace {

// Two sheets, the second active, with a number, a shared string and a label.
TBytes TwoSheets() {
  TBiffBuilder b;
  b.Bof(0x05).Window1(1).BoundSheet(u"First").BoundSheet(u"Second");
  b.Rec(0x00FC, Le32(1) + Le32(1) + XlString(u"shared")).Eof();
  b.Bof(0x10).Number(0, 0, 1.5).Eof();
  b.Bof(0x10).Rec(0x00FD, TBiffBuilder::Cell(2, 1, 0) + Le32(0)).Label(3, 0, u"label").Eof();
  return b.Bytes();
}

TBytes Container(const std::u16string& streamName, const TBytes& stream) {
  Ole2Builder b;
  b.AddStream(streamName, stream);
  return b.Build();
}

}  // namespace

TEST(XlsFileBiff8, WorkbookAndBookStreamsOpen) {
  for (const char16_t* name : {u"Workbook", u"WORKBOOK", u"Book"}) {
    TMemoryStream file(Container(name, TwoSheets()));
    TXlsFile xls;
    xls.Open(file);
    ASSERT_EQ(xls.Get_SheetCount(), 2);
    EXPECT_EQ(xls.GetSheetName(1), u"First");
    EXPECT_EQ(xls.Get_ActiveSheet(), 2);
    int32_t xf = -1;
    EXPECT_EQ(xls.GetCellValue(1, 1, 1, xf).AsNumber(), 1.5);
    EXPECT_EQ(xls.GetCellValue(2, 3, 2, xf).AsString(), u"shared");
    EXPECT_EQ(xls.GetCellValue(2, 4, 1, xf).AsString(), u"label");
    EXPECT_EQ(xls.Get_FileFormatWhenOpened(), TFileFormats::Xls);
  }
}

TEST(XlsFileBiff8, EncryptionOfAnotherAlgorithmIsNotSupported) {
  // A CryptoAPI FILEPASS whose header names no algorithm this reader knows.
  TBiffBuilder b;
  b.Bof(0x05).Rec(0x002F, Le16(1) + Le16(2) + Le16(2) + TBytes(200, 0)).BoundSheet(u"S").Eof().Bof(0x10).Eof();
  TMemoryStream file(Container(u"Workbook", b.Bytes()));
  TXlsFile xls;
  try {
    xls.Open(file);
    ADD_FAILURE() << "opened";
  } catch (const EXlrXlsAdapterException& e) {
    EXPECT_EQ(e.ErrorCode(), TXlsErr::ErrNotSupportedEncryption);
  }
}
