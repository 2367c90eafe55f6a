// How the workbook object routes a compound file by the streams it holds.
#include <gtest/gtest.h>

#include "xlr/XlsFile.h"
#include "xlr/core/Utf.h"
#include "xlr/core/XlrStream.h"
#include "xlr/biff/BiffBuilder.h"
#include "xlr/ole2/Ole2Builder.h"

using namespace xlr;
using xlr::test::Ole2Builder;

namespace {

// The numbered error of opening bytes in a format; -1 when a plain exception, 0 when none.
int OpenError(const std::vector<uint8_t>& bytes, TFileFormats format = TFileFormats::Automatic,
              std::u16string* message = nullptr) {
  TXlsFile xls;
  TMemoryStream s(bytes);
  try {
    xls.Open(s, format);
    return 0;
  } catch (const EXlrXlsAdapterException& e) {
    if (message) *message = e.Message();
    return int(e.ErrorCode());
  } catch (const EXlrException& e) {
    if (message) *message = e.Message();
    return -1;
  }
}

std::vector<uint8_t> Container(std::initializer_list<std::pair<std::u16string, std::string>> streams) {
  Ole2Builder b;
  for (const auto& [name, text] : streams) b.AddStream(name, text);
  return b.Build();
}

}  // namespace

TEST(XlsFileBinary, EncryptedPackageWithUnreadableEncryptionInfoIsRefused) {
  // Found by its two streams, in any letter case, whatever the format asked: the open
  // says the encryption cannot be read rather than blaming the password.
  const auto package = Container({{u"encryptioninfo", std::string(200, 'i')}, {u"EncryptedPackage", std::string(5000, 'p')}});
  for (TFileFormats format : {TFileFormats::Automatic, TFileFormats::Xlsx, TFileFormats::Xlsm}) {
    EXPECT_EQ(OpenError(package, format), int(TXlsErr::ErrNotSupportedEncryption));
  }
  // Asked for a binary workbook, a container without one is not an xls.
  EXPECT_EQ(OpenError(package, TFileFormats::Xls), int(TXlsErr::ErrFileIsNotXLS));
  // Only one of the two streams: not an encrypted package.
  EXPECT_EQ(OpenError(Container({{u"EncryptionInfo", "x"}})), int(TXlsErr::ErrFileIsNotSupported));
  // The names inside a stream's bytes are not streams.
  std::string names;
  for (std::u16string_view n : {u"EncryptionInfo", u"EncryptedPackage"})
    for (char16_t c : n) names += {char(c), '\0'};
  EXPECT_EQ(OpenError(Container({{u"Data", names}})), int(TXlsErr::ErrFileIsNotSupported));
}

TEST(XlsFileBinary, ContainersWithoutWorkbookStreams) {
  const auto other = Container({{u"Something", "else"}});
  EXPECT_EQ(OpenError(other), int(TXlsErr::ErrFileIsNotSupported));
  EXPECT_EQ(OpenError(other, TFileFormats::Xls), int(TXlsErr::ErrFileIsNotXLS));
  // Not a compound file at all, asked for as one: a plain exception with XlsErr 7's text.
  std::u16string message;
  const std::string text(300, 't');
  EXPECT_EQ(OpenError(std::vector<uint8_t>(text.begin(), text.end()), TFileFormats::Xls, &message), -1);
  EXPECT_EQ(message, u"The file format is not xls 2 or up.");
  // A damaged container is an error of its own, not passed on to the next reader.
  auto damaged = other;
  Ole2Builder::SetHeader(damaged, Ole2Builder::HdrCsectFat, 0x80000000);
  EXPECT_EQ(OpenError(damaged), int(TXlsErr::ErrExcelInvalid));
}

TEST(XlsFileBinary, WorkbookOrBookStream) {
  auto book = [](double v) {
    xlr::test::TBiffBuilder b;
    b.Bof(0x05).BoundSheet(u"Dati").Eof().Bof(0x10).Number(0, 0, v).Eof();
    return b.Bytes();
  };
  auto open = [](const std::vector<uint8_t>& bytes) {
    auto xls = std::make_unique<TXlsFile>();
    TMemoryStream s(bytes);
    xls->Open(s);
    return xls;
  };
  // A "Book" stream that starts with the BOF of BIFF8 globals is read as BIFF8.
  {
    Ole2Builder c;
    c.AddStream(u"Book", book(1.5));
    auto xls = open(c.Build());
    EXPECT_EQ(xls->GetSheetName(1), u"Dati");
    EXPECT_EQ(xls->GetCellValue(1, 1).AsNumber(), 1.5);
    EXPECT_EQ(xls->Get_FileFormatWhenOpened(), TFileFormats::Xls);
  }
  // "Workbook" goes before "Book", whichever comes first in the directory.
  {
    Ole2Builder c;
    c.AddStream(u"Book", book(1.5));
    c.AddStream(u"WORKBOOK", book(2.5));
    EXPECT_EQ(open(c.Build())->GetCellValue(1, 1).AsNumber(), 2.5);
  }
  // A "Workbook" that does not start with a BOF gives way to a "Book" that does; with no
  // such "Book" it is read, and refused, as before.
  for (const std::string& workbook : {std::string(), std::string("abc"), std::string(600, 'x')}) {
    SCOPED_TRACE(workbook.size());
    Ole2Builder c;
    c.AddStream(u"Workbook", workbook);
    c.AddStream(u"Book", book(3.5));
    EXPECT_EQ(open(c.Build())->GetCellValue(1, 1).AsNumber(), 3.5);
    Ole2Builder alone;
    alone.AddStream(u"Workbook", workbook);
    EXPECT_NE(OpenError(alone.Build()), 0);
    Ole2Builder neither;
    neither.AddStream(u"Workbook", workbook);
    neither.AddStream(u"Book", std::string(100, 'y'));
    EXPECT_NE(OpenError(neither.Build()), 0);
  }
  // The file's own "Workbook" is read, not that of an embedded document listed before it.
  {
    Ole2Builder c;
    c.AddStream(u"Workbook", book(4.5), c.AddStorage(u"MBD0001"));
    c.AddStream(u"Workbook", book(5.5));
    EXPECT_EQ(open(c.Build())->GetCellValue(1, 1).AsNumber(), 5.5);
  }
}
