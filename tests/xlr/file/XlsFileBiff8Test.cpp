// Excel 97-2003 workbooks through the workbook object: compound files whose BIFF8 stream
// is built record by record.
#include <gtest/gtest.h>

#include "CorpusFile.h"
#include "xlr/XlsFile.h"
#include "xlr/biff/BiffBuilder.h"
#include "xlr/core/XlrStream.h"
#include "xlr/ole2/Ole2Builder.h"
#include "xlr/core/Utf.h"
#include "xlr/model/CellList.h"
#include "xlr/model/CellValue.h"
#include "xlr/model/SST.h"
#include "xlr/model/Sheet.h"
#include "xlr/model/Workbook.h"
#include "xlr/ole2/Ole2File.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <utility>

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

namespace {

// What opening a workbook gives: its cells' values (row, column and text or number of each)
// and the references of its string-table entries, or the error.
std::string Outcome(const TBytes& stream, const TReadOptions& options) {
  TMemoryStream file(Container(u"Workbook", stream));
  TXlsFile xls;
  xls.SetReadOptions(options);
  std::string out;
  try {
    xls.Open(file);
  } catch (const EXlrXlsAdapterException& e) {
    return "error " + std::to_string(static_cast<int>(e.ErrorCode())) + " " + e.what();
  }
  for (int32_t sheet = 1; sheet <= xls.Get_SheetCount(); ++sheet) {
    const TCellList& cells = xls.Workbook().Sheets()[sheet - 1].Cells();
    for (int32_t r = 0; r < cells.Get_Count(); ++r)
      for (const TCell& cell : cells.Cells(r)) {
        TCellValue v;
        cells.GetSlotValue(cell, v, TWState{});
        out += std::to_string(sheet) + ":" + std::to_string(r) + ":" + std::to_string(cell.Get_Col()) + "=" +
               (v.ValueType() == TCellValueType::StringValue ? Utf16ToUtf8(v.AsString().Value()) : std::to_string(v.AsNumber())) +
               "\n";
      }
  }
  const TSST& sst = xls.Workbook().Globals().SST();
  for (int32_t i = 0; i < sst.IndexCount(); ++i) out += "refs " + std::to_string(sst.IndexEntry(i)->Refs()) + "\n";
  return out;
}

// The same read on one thread, then on four.
std::pair<std::string, std::string> OneThreadAndFour(const TBytes& stream) {
  TReadOptions four;
  four.Threads = 4;
  four.ReadAheadMinBytes = 0;
  return {Outcome(stream, TReadOptions()), Outcome(stream, four)};
}

TBiffBuilder& SharedString(TBiffBuilder& b, uint16_t row, uint16_t col, uint32_t index) {
  return b.Rec(0x00FD, TBiffBuilder::Cell(row, col, 0) + Le32(index));
}

// Globals with a table of 1,000 strings ("s0".."s999") and two sheets; the second holds
// "s7" at B1. The table goes on in CONTINUE records between strings, as a record body holds
// at most 8,224 bytes; sstTail ends the last one.
TBiffBuilder WithStrings(const TBytes& sstTail = {}) {
  TBiffBuilder b;
  b.Bof(0x05).BoundSheet(u"A").BoundSheet(u"B");
  TBytes chunk = Le32(2000) + Le32(1000);
  uint16_t id = 0x00FC;
  for (int i = 0; i < 1000; ++i) {
    const std::string s = "s" + std::to_string(i);
    const TBytes text = XlString(std::u16string(s.begin(), s.end()));
    if (chunk.size() + text.size() > 8224) {
      b.Rec(id, chunk);
      id = 0x003C;
      chunk.clear();
    }
    chunk = chunk + text;
  }
  b.Rec(id, chunk + sstTail).Eof();
  return b;
}

TBytes SecondSheet(TBiffBuilder& b) {
  b.Bof(0x10);
  SharedString(b, 0, 1, 7).Eof();
  return b.Bytes();
}

}  // namespace

TEST(XlsFileBiff8, StringCellsAreTheSameReadOnOneThreadAndOnFour) {
  // Strings down two columns, one cell of them overwritten by a number, a number cell
  // overwritten by a string, and a string cell written twice.
  TBiffBuilder b = WithStrings();
  b.Bof(0x10);
  for (uint16_t row = 0; row < 600; ++row) {
    SharedString(b, row, 0, (row * 7u) % 1000);
    SharedString(b, row, 1, 999u - row);
    b.Number(row, 2, row);
  }
  b.Number(5, 0, 0.5);
  b.Number(6, 3, 1.5);
  SharedString(b, 6, 3, 3);
  SharedString(b, 7, 1, 4);
  b.Eof();
  const auto [inLine, behind] = OneThreadAndFour(SecondSheet(b));
  EXPECT_NE(inLine.find("1:5:0=0.5"), std::string::npos);
  EXPECT_NE(inLine.find("1:6:3=s3"), std::string::npos);
  EXPECT_NE(inLine.find("2:0:1=s7"), std::string::npos);
  EXPECT_EQ(behind, inLine);
}

TEST(XlsFileBiff8, AStringTableFailsAlikeOnOneThreadAndOnFour) {
  // A string index outside the table amid others (XlsErr 4), the stream cut short after it
  // (XlsErr 14); and a table cut short (XlsErr 14), a MULRK body of a wrong length in the
  // sheet after it (XlsErr 4): the error that comes first in the file is raised either way.
  TBiffBuilder badIndex = WithStrings();
  badIndex.Bof(0x10);
  for (uint16_t row = 0; row < 50; ++row) SharedString(badIndex, row, 0, row == 20 ? 1000 : row);
  badIndex.Raw(Le16(0x00FD) + Le16(100) + TBytes(10, 0));


  const auto [badIndexInLine, badIndexBehind] = OneThreadAndFour(badIndex.Bytes());
  EXPECT_EQ(badIndexInLine.rfind("error 4 ", 0), 0u) << badIndexInLine.substr(0, 200);
  EXPECT_EQ(badIndexBehind, badIndexInLine);
  // The sheet's cells before its error are strings, or numbers.
  for (const bool strings : {true, false}) {
    TBiffBuilder cut = WithStrings(Le16(40) + TBytes{0} + TBytes(3, 'x'));
    cut.Bof(0x10);
    for (uint16_t row = 0; row < 50; ++row) strings ? SharedString(cut, row, 0, row) : cut.Number(row, 0, row);
    cut.Rec(0x00BD, Le16(60) + Le16(0) + Le16(0) + Le16(0)).Eof();
    const auto [cutInLine, cutBehind] = OneThreadAndFour(SecondSheet(cut));
    EXPECT_EQ(cutInLine.rfind("error 14 ", 0), 0u) << cutInLine.substr(0, 200);
    EXPECT_EQ(cutBehind, cutInLine);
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

TEST(XlsFileBiff8, ALabelOrStringReadsWholeAcrossItsContinueRecords) {
  // A LABEL, or the STRING that brings a formula's text result, whose text runs on into
  // CONTINUE records: each starts with the option byte of the rest of the text (8-bit,
  // then 16-bit, then 8-bit again).
  struct Case {
    const char* what;
    std::vector<TBytes> parts;  // the text of the record body, then each CONTINUE body
    std::u16string text;
  };
  const TBytes head = Le16(7) + TBytes{0};
  const Case cases[] = {
      {"8-bit, then 8-bit", {head + TBytes{'a', 'b', 'c'}, TBytes{0, 'd', 'e', 'f', 'g'}}, u"abcdefg"},
      {"8-bit, then 16-bit, then 8-bit",
       {head + TBytes{'a', 'b'}, TBytes{1, 0x3B, 0x04, 'c', 0}, TBytes{0, 'd', 'e', 'f'}},
       u"ab\u043Bcdef"},
      {"a continuation holding only the option byte", {head + TBytes{'a', 'b', 'c'}, TBytes{0}, TBytes{0, 'd', 'e', 'f', 'g'}},
       u"abcdefg"},
      // A text that its continuations do not hold whole is an error, not a short text.
      {"cut short", {head + TBytes{'a', 'b'}, TBytes{0, 'c'}}, u""},
  };
  // The same through the BIFF5/7 loader, which reads BIFF8 records after a BIFF8 BOF: a
  // "Book" stream that does not start with that BOF (a stray EOF comes first) is its.
  for (const bool biff57 : {false, true})
    for (const bool label : {true, false})
      for (const auto& c : cases) {
        const std::string what = std::string(c.what) + (label ? ", LABEL" : ", STRING") + (biff57 ? " in Book" : " in Workbook");
        TBiffBuilder b;
        if (biff57) b.Eof();
        b.Bof(0x05).BoundSheet(u"S").Eof();
        b.Bof(0x10);
        if (label) b.Rec(0x0204, TBiffBuilder::Cell(0, 0, 0) + c.parts[0]);
        else b.FormulaStringResult(0, 0).Rec(0x0207, c.parts[0]);
        for (size_t i = 1; i < c.parts.size(); ++i) b.Rec(0x003C, c.parts[i]);
        b.Number(1, 0, 2.5).Eof();
        TMemoryStream file(Container(biff57 ? u"Book" : u"Workbook", b.Bytes()));
        TXlsFile xls;
        try {
          xls.Open(file);
        } catch (const EXlrXlsAdapterException& e) {
          EXPECT_TRUE(c.text.empty()) << what << ": " << e.what();
          EXPECT_EQ(e.ErrorCode(), TXlsErr::ErrReadingRecord) << what;
          continue;
        }
        EXPECT_FALSE(c.text.empty()) << what << ": a text cut short opened";
        int32_t xf = -1;
        const TCellValue v = xls.GetCellValue(1, 1, 1, xf);
        EXPECT_EQ(label ? v.AsString().Value() : v.AsFormula().FormulaResult().FString, c.text) << what;
        EXPECT_EQ(xls.GetCellValue(1, 2, 1, xf).AsNumber(), 2.5) << what;
      }
}

TEST(XlsFileBiff8, AStringRecordWithoutTheRunsItAnnouncesGivesItsText) {
  // The option byte of a formula's STRING announces runs or far-east data that the record
  // does not hold (it ends after the characters): the result is the text, and the record
  // after it is read as a record of its own.
  struct Case {
    const char* what;
    TBytes body;
  } cases[] = {
      {"runs announced", Le16(2) + TBytes{0x08} + Le16(3) + TBytes{'h', 'i'}},
      {"far-east data announced", Le16(2) + TBytes{0x04} + Le32(40) + TBytes{'h', 'i'}},
      {"both, 16-bit", Le16(2) + TBytes{0x0D} + Le16(1) + Le32(8) + Le16('h') + Le16('i')},
      {"runs that are there", Le16(2) + TBytes{0x08} + Le16(1) + TBytes{'h', 'i'} + Le16(0) + Le16(0)},
  };
  for (const auto& c : cases) {
    TBiffBuilder b;
    b.Bof(0x05).BoundSheet(u"S").Eof();
    b.Bof(0x10).FormulaStringResult(0, 0).Rec(0x0207, c.body).Number(1, 0, 2.5).Eof();
    TMemoryStream file(Container(u"Workbook", b.Bytes()));
    TXlsFile xls;
    xls.Open(file);
    int32_t xf = -1;
    EXPECT_EQ(xls.GetCellValue(1, 1, 1, xf).AsFormula().FormulaResult().FString, u"hi") << c.what;
    EXPECT_EQ(xls.GetCellValue(1, 2, 1, xf).AsNumber(), 2.5) << c.what;
  }
}

#ifdef QV_SHARED_DIR
namespace {

// Each sheet of a workbook opened from path: its kind and its cells.
std::vector<std::string> SheetContents(const std::string& path, std::vector<std::u16string>* names = nullptr) {
  TXlsFile xls;
  xls.Open(Utf8ToUtf16(path));
  std::vector<std::string> sheets;
  for (int32_t sheet = 0; sheet < xls.Get_SheetCount(); ++sheet) {
    if (names) names->push_back(xls.GetSheetName(sheet + 1));
    std::string out = "kind " + std::to_string(static_cast<int>(xls.Workbook().SheetType(sheet))) + "\n";
    const TCellList& cells = xls.Workbook().Sheets()[sheet].Cells();
    for (int32_t r = 0; r < cells.Get_Count(); ++r)
      for (const TCell& cell : cells.Cells(r)) {
        TCellValue v;
        cells.GetSlotValue(cell, v, TWState{});
        out += std::to_string(r) + ":" + std::to_string(cell.Get_Col()) + "=" +
               (v.ValueType() == TCellValueType::StringValue ? Utf16ToUtf8(v.AsString().Value()) : std::to_string(v.AsNumber())) +
               "\n";
      }
    sheets.push_back(out);
  }
  return sheets;
}

// A copy of a corpus workbook, in the build folder, whose BOUNDSHEET offsets are those
// patch makes of the file's.
std::string WithSheetOffsets(const std::string& name, const std::function<void(std::vector<uint32_t>&)>& patch,
                             const std::string& suffix) {
  std::ifstream in(qv::test::CorpusFile("biff8/" + name), std::ios::binary);
  TMemoryStream file(TBytes(std::istreambuf_iterator<char>(in), {}));
  TOle2File ole(file);
  ole.SelectStream(u"Workbook");
  TBytes stream(static_cast<size_t>(ole.Length()));
  ole.Read(stream.data(), stream.size());
  // The offset fields of the globals' BOUNDSHEET records, up to the globals' EOF.
  std::vector<size_t> fields;
  for (size_t at = 0; at + 4 <= stream.size();) {
    const uint16_t id = static_cast<uint16_t>(stream[at] | (stream[at + 1] << 8));
    const size_t size = static_cast<size_t>(stream[at + 2] | (stream[at + 3] << 8));
    if (id == 0x0085) fields.push_back(at + 4);
    if (id == 0x000A) break;
    at += 4 + size;
  }
  std::vector<uint32_t> offsets;
  for (size_t f : fields) offsets.push_back(stream[f] | (stream[f + 1] << 8) | (stream[f + 2] << 16) | (uint32_t(stream[f + 3]) << 24));
  patch(offsets);
  for (size_t i = 0; i < fields.size(); ++i) {
    const TBytes value = Le32(offsets[i]);
    std::copy(value.begin(), value.end(), stream.begin() + static_cast<std::ptrdiff_t>(fields[i]));
  }
  const auto dir = std::filesystem::path(QV_BINARY_DIR) / "sheet-offsets";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / (suffix + "-" + name)).string();
  const TBytes patched = Container(u"Workbook", stream);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(patched.data()), std::streamsize(patched.size()));
  return path;
}

}  // namespace

TEST(XlsFileBiff8, WorkbooksWhoseSheetOffsetsPointNowhereReadTheirSheetsInStreamOrder) {
  // Real workbooks with their directory's offsets set to 0, as some writers leave them,
  // read as they were; with the first and the last offset swapped, those two sheets swap
  // their contents (each sheet is the substream its offset names) and keep their names,
  // unless the two are of different kinds: each offset then names a substream of a kind
  // its entry does not declare, and the sheets are read in stream order, as they were.
  for (const char* name : {"libxls_utf8-sheet-names.xls", "sheetjs_A4X_gnumeric.xls", "calamine_any_sheets.xls"}) {
    std::vector<std::u16string> names;
    const std::vector<std::string> original = SheetContents(qv::test::CorpusFile(std::string("biff8/") + name), &names);
    ASSERT_GE(original.size(), 2u) << name;
    const std::string zeroed = WithSheetOffsets(name, [](std::vector<uint32_t>& o) { std::fill(o.begin(), o.end(), 0); }, "zeroed");
    std::vector<std::u16string> zeroedNames;
    EXPECT_EQ(SheetContents(zeroed, &zeroedNames), original) << name;
    EXPECT_EQ(zeroedNames, names) << name;

    const std::string swapped = WithSheetOffsets(name, [](std::vector<uint32_t>& o) { std::swap(o.front(), o.back()); }, "swapped");
    std::vector<std::string> expected = original;
    const auto kind = [](const std::string& contents) { return contents.substr(0, contents.find('\n')); };
    if (kind(expected.front()) == kind(expected.back())) std::swap(expected.front(), expected.back());
    std::vector<std::u16string> swappedNames;
    EXPECT_EQ(SheetContents(swapped, &swappedNames), expected) << name;
    EXPECT_EQ(swappedNames, names) << name;
  }
}
#endif
