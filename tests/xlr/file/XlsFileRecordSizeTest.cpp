// A record body holds at most 8,233 bytes: a longer one makes a binary workbook invalid
// (XlsErr 4), whichever loader reads it and wherever it stands.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "xlr/XlsFile.h"
#include "xlr/biff/OldBiffBuilder.h"
#include "xlr/core/XlrStream.h"
#include "xlr/ole2/Ole2Builder.h"

using namespace xlr;
using namespace xlr::test;

namespace {

// 0 when the bytes open with 1 in A1 of the first sheet; else the XlsErr code.
int OpenCode(const TBytes& bytes) {
  TXlsFile xls;
  TMemoryStream stream(bytes);
  try {
    xls.Open(stream);
  } catch (const EXlrXlsAdapterException& e) {
    return int(e.ErrorCode());
  }
  int32_t xf = -1;
  return xls.GetCellValue(1, 1, 1, xf).AsNumber() == 1 ? 0 : -1;
}

TBytes InContainer(const std::u16string& name, const TBytes& stream) {
  Ole2Builder ole;
  ole.AddStream(name, stream);
  return ole.Build();
}

constexpr uint16_t Unknown = 0x00EF;  // read and dropped (or kept opaque) by every loader

// A record of that size at a place of a BIFF8 workbook.
TBytes Biff8(const std::string& place, size_t size) {
  const TBytes big = Le16(Unknown) + Le16(static_cast<uint32_t>(size)) + TBytes(size, 0x5A);
  TBiffBuilder b;
  b.Bof(0x05).BoundSheet(u"S");
  if (place == "globals") b.Raw(big);
  b.Eof().Bof(0x10).Number(0, 0, 1);
  if (place == "sheet") b.Raw(big);
  // After a record with a continuation, whose header is read apart from the body before it.
  if (place == "after a continuation") b.Rec(Unknown, TBytes(4, 1)).Rec(0x003C, TBytes(4, 2)).Raw(big);
  if (place == "as a continuation") b.Rec(Unknown, TBytes(4, 1)).Raw(Le16(0x003C) + Le16(uint32_t(size)) + TBytes(size, 3));
  b.Eof();
  return InContainer(u"Workbook", b.Bytes());
}

TBytes Biff5(size_t size) {
  TBiffBuilder b;
  b.Rec(0x0809, Le16(0x0500) + Le16(0x0005) + Le32(0)).Rec(0x0085, Le32(0) + Le16(0) + Str8("S")).Eof();
  b.Rec(0x0809, Le16(0x0500) + Le16(0x0010) + Le32(0)).Rec(0x0203, Cell3(0, 0) + LeF64(1));
  b.Rec(Unknown, TBytes(size, 0x5A)).Eof();
  return InContainer(u"Book", b.Bytes());
}

TBytes Biff2(size_t size) {
  TBiffBuilder b;
  b.Rec(0x0009, OldBof()).Rec(0x0003, Cell2(0, 0) + LeF64(1)).Rec(Unknown, TBytes(size, 0x5A)).Eof();
  return b.Bytes();
}

}  // namespace

TEST(XlsFileRecordSize, BodiesOver8233BytesAreInvalid) {
  const struct {
    const char* name;
    std::function<TBytes(size_t)> make;
  } loaders[] = {
      {"BIFF8 sheet", [](size_t n) { return Biff8("sheet", n); }},
      {"BIFF8 globals", [](size_t n) { return Biff8("globals", n); }},
      {"BIFF8 after a continuation", [](size_t n) { return Biff8("after a continuation", n); }},
      {"BIFF8 continuation", [](size_t n) { return Biff8("as a continuation", n); }},
      {"BIFF5/7", Biff5},
      {"BIFF2", Biff2},
  };
  const struct {
    size_t size;
    int expected;
  } sizes[] = {{8224, 0}, {8233, 0}, {8234, int(TXlsErr::ErrExcelInvalid)}, {9000, int(TXlsErr::ErrExcelInvalid)},
               {65535, int(TXlsErr::ErrExcelInvalid)}};
  for (const auto& l : loaders)
    for (const auto& s : sizes) EXPECT_EQ(OpenCode(l.make(s.size)), s.expected) << l.name << ", " << s.size << " bytes";
}
