// The BIFF8 record loader over "Workbook" streams built record by record and wrapped in
// a compound file, read through the workbook walk.
#include <gtest/gtest.h>

#include "BiffBuilder.h"
#include "xlr/CountingStream.h"
#include "xlr/ExpectXlsErr.h"
#include "xlr/ole2/Ole2Builder.h"
#include "xlr/biff/RecordDispatcher.h"
#include "xlr/biff/Xls95RecordLoader.h"
#include "xlr/biff/XlsRecordLoader.h"
#include "xlr/model/BOFRecord.h"
#include "xlr/core/XlrStream.h"
#include "xlr/crypt/EncryptionData.h"
#include "xlr/model/BoundSheet.h"
#include "xlr/model/CellList.h"
#include "xlr/model/CellValue.h"
#include "xlr/model/FormatRecordList.h"
#include "xlr/model/FormulaRecord.h"
#include "xlr/model/RecordList.h"
#include "xlr/model/SST.h"
#include "xlr/model/Sheet.h"
#include "xlr/model/Workbook.h"
#include "xlr/model/WorkbookGlobals.h"
#include "xlr/ole2/Ole2File.h"
#include "xlr/core/Utf.h"

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>

using namespace xlr;
using namespace xlr::test;

namespace {

struct TLoaded {
  std::unique_ptr<TWorkbook> Workbook;
  TCellValue Value(int sheet, int row, int col) const {
    TCellValue v;
    int32_t xf = -1;
    Workbook->Sheets()[sheet].Cells().GetValue(row, col, -1, v, xf, TWState{});
    return v;
  }
  const TMiscRecordList& Others(int sheet) const { return Workbook->Sheets()[sheet].FutureRecords(); }
};

TLoaded LoadFile(TBytes compoundFile, TEncryptionEngineFactory engines = {}, bool biff5 = false);
TLoaded LoadFile(TStream& file, TEncryptionEngineFactory engines = {}, bool biff5 = false);

TLoaded Load(const TBiffBuilder& b, TEncryptionEngineFactory engines = {}) {
  Ole2Builder container;
  container.AddStream(u"Workbook", b.Bytes());
  return LoadFile(container.Build(), std::move(engines));
}

// The same for a stream of either version: BIFF8 (BOF version 0x0600), or BIFF5/7 in a
// "Book" stream read by its own loader.
TLoaded Load(const TBiffBuilder& b, uint16_t version) {
  if (version == 0x0600) return Load(b);
  Ole2Builder container;
  container.AddStream(u"Book", b.Bytes());
  return LoadFile(container.Build(), {}, true);
}

// A compound file whose "Workbook" stream (or "Book" stream, BIFF5/7) is read through the walk.
TLoaded LoadFile(TBytes compoundFile, TEncryptionEngineFactory engines, bool biff5) {
  TMemoryStream file(std::move(compoundFile));
  return LoadFile(file, std::move(engines), biff5);
}

TLoaded LoadFile(TStream& file, TEncryptionEngineFactory engines, bool biff5) {
  TOle2File ole(file);
  ole.SelectStream(biff5 ? u"Book" : u"Workbook");
  TLoaded r{std::make_unique<TWorkbook>()};
  TWorkbookGlobals& g = r.Workbook->Globals();
  g.InitBiff8X();
  std::unique_ptr<TBinRecordLoader> loader;
  if (biff5) {
    loader = std::make_unique<TXls95RecordLoader>(ole, g, TXlsBiffVersion::Excel2007, nullptr, nullptr, nullptr);
  } else {
    auto biff8 = std::make_unique<TXlsRecordLoader>(ole, g, TXlsBiffVersion::Excel2007,
                                                    std::make_unique<TEncryptionData>(nullptr), nullptr);
    biff8->EngineFactory = std::move(engines);
    loader = std::move(biff8);
  }
  try {
    r.Workbook->LoadFromStream(*loader, nullptr);
  } catch (...) {
    g.DestroyBiff8X();
    throw;
  }
  g.DestroyBiff8X();
  return r;
}

// Globals with one sheet "S" and a string table, then the sheet's BOF.
TBiffBuilder OneSheet(std::initializer_list<std::u16string> strings = {}) {
  TBiffBuilder b;
  b.Bof(0x05).BoundSheet(u"S");
  if (strings.size() > 0) {
    TBytes sst = Le32(static_cast<uint32_t>(strings.size())) + Le32(static_cast<uint32_t>(strings.size()));
    for (const auto& s : strings) sst = sst + XlString(s);
    b.Rec(0x00FC, sst);
  }
  b.Eof().Bof(0x10);
  return b;
}

TBytes LabelSst(uint16_t row, uint16_t col, uint32_t index) { return TBiffBuilder::Cell(row, col, 0) + Le32(index); }

}  // namespace

TEST(XlsRecordLoader, ContinuationsFormOneChainInOrder) {
  // A string table split over two CONTINUE records (the second string starts in the
  // first continuation with its own option byte), and an opaque record with two.
  TBiffBuilder b;
  b.Bof(0x05).BoundSheet(u"S");
  b.Rec(0x00FC, Le32(3) + Le32(3) + XlString(u"one"));
  b.Rec(0x003C, XlString(u"two"));
  b.Rec(0x003C, XlString(u"three"));
  b.Eof().Bof(0x10);
  b.Rec(0x00FD, LabelSst(0, 0, 0)).Rec(0x00FD, LabelSst(0, 1, 1)).Rec(0x00FD, LabelSst(0, 2, 2));
  b.Rec(0x0A00, {1}).Rec(0x003C, {2, 2}).Rec(0x003C, {3, 3, 3});
  b.Eof();
  auto wb = Load(b);
  EXPECT_EQ(wb.Value(0, 0, 0).AsString(), u"one");
  EXPECT_EQ(wb.Value(0, 0, 1).AsString(), u"two");
  EXPECT_EQ(wb.Value(0, 0, 2).AsString(), u"three");

  const auto& others = wb.Others(0);
  ASSERT_EQ(others.Count(), 1);
  auto* rec = dynamic_cast<TxBaseRecord*>(others[0]);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->Id, 0x0A00);
  ASSERT_NE(rec->ContinueRec, nullptr);
  EXPECT_EQ(rec->ContinueRec->Data, TBytes({2, 2}));
  ASSERT_NE(rec->ContinueRec->ContinueRec, nullptr);
  EXPECT_EQ(rec->ContinueRec->ContinueRec->Data, TBytes({3, 3, 3}));
  EXPECT_EQ(rec->ContinueRec->ContinueRec->ContinueRec, nullptr);
}

TEST(XlsRecordLoader, StreamWithoutFinalEofCloses) {
  // The last sheet stops after a cell; a stream of 1 to 3 stray bytes after it too.
  for (const TBytes& tail : {TBytes{}, TBytes{0x0A}, TBytes{0x0A, 0, 0}}) {
    TBiffBuilder b = OneSheet();
    b.Number(2, 3, 4.5).Raw(tail);
    auto wb = Load(b);
    ASSERT_EQ(wb.Workbook->Sheets().Get_Count(), 1);
    EXPECT_EQ(wb.Value(0, 2, 3).AsNumber(), 4.5) << tail.size();
  }
  // Globals cut short: the made-up EOF closes them, and the missing sheet is damage.
  TBiffBuilder g;
  g.Bof(0x05).BoundSheet(u"S");
  ExpectXlsErr(TXlsErr::ErrExcelInvalid, [&] { Load(g); });
}

TEST(XlsRecordLoader, LabelSstTakesTheEntryOfItsIndex) {
  TBiffBuilder b = OneSheet({u"a", u"b", u"c"});
  b.Rec(0x00FD, LabelSst(4, 1, 2)).Rec(0x00FD, LabelSst(4, 2, 0)).Eof();
  auto wb = Load(b);
  EXPECT_EQ(wb.Value(0, 4, 1).AsString(), u"c");
  EXPECT_EQ(wb.Value(0, 4, 2).AsString(), u"a");

  for (uint32_t index : {3u, 0xFFFFFFFFu}) {
    TBiffBuilder past = OneSheet({u"a", u"b", u"c"});
    past.Rec(0x00FD, LabelSst(0, 0, index)).Eof();
    ExpectXlsErr(TXlsErr::ErrExcelInvalid, [&] { Load(past); }, std::to_string(index));
  }
}

TEST(XlsRecordLoader, FormulaTakesTheArrayAfterItAndItsStringResult) {
  // The ARRAY record is loaded while the FORMULA is being filed; the STRING after it,
  // continued in a CONTINUE record, is the formula's result.
  TBiffBuilder b = OneSheet();
  b.FormulaStringResult(0, 0).Rec(0x0221, Le16(0) + Le16(0) + TBytes{0, 0} + TBytes(6, 0) + Le16(3) + TBytes{0x1E, 1, 0});
  b.Rec(0x0207, Le16(5) + TBytes{0} + TBytes{'a', 'r'}).Rec(0x003C, TBytes{0} + TBytes{'r', 'a', 'y'});
  b.Number(0, 1, 2).Eof();
  auto wb = Load(b);
  EXPECT_EQ(wb.Value(0, 0, 0).AsFormula().FormulaResult().FString, u"array");
  const TFormulaRecord* f = wb.Workbook->Sheets()[0].Cells().FormulaAt(0, 0);
  ASSERT_NE(f, nullptr);
  ASSERT_NE(f->Get_ArrayRecord(), nullptr);
  EXPECT_EQ(f->Get_ArrayRecord()->Id, 0x0221);
  EXPECT_EQ(wb.Value(0, 0, 1).AsNumber(), 2);
}

TEST(XlsRecordLoader, ShortBodiesAreInvalid) {
  struct Case {
    const char* what;
    uint16_t id;
    TBytes body;
  } cases[] = {
      {"cell body under 3 bytes", 0x0203, {1, 0}},
      {"NUMBER without its value", 0x0203, TBiffBuilder::Cell(0, 0, 0) + TBytes{0, 0}},
      {"RK without its value", 0x027E, TBiffBuilder::Cell(0, 0, 0)},
      {"BLANK without its XF", 0x0201, Le16(0) + Le16(0)},
      {"LABELSST without its index", 0x00FD, TBiffBuilder::Cell(0, 0, 0) + TBytes{0, 0}},
      {"BOOLERR without its value", 0x0205, TBiffBuilder::Cell(0, 0, 0)},
      {"LABEL text past the body", 0x0204, TBiffBuilder::Cell(0, 0, 0) + Le16(10) + TBytes{0, 'a'}},
      {"MULRK cut inside a cell", 0x00BD, Le16(0) + Le16(0) + Le16(0) + TBytes{1, 2}},
      {"MULBLANK without its first column", 0x00BE, Le16(0)},
      {"FORMULA without its tokens", 0x0006, TBiffBuilder::Cell(0, 0, 0) + LeF64(1) + Le16(0) + Le32(0) + Le16(9) + TBytes{0x1E}},
      {"FORMULA without its result", 0x0006, TBiffBuilder::Cell(0, 0, 0) + TBytes{0, 0}},
      {"ROW without its columns", 0x0208, Le16(1)},
      {"column past the last one", 0x0203, TBiffBuilder::Cell(0, 16384, 0) + LeF64(1)},
  };
  for (const auto& c : cases) {
    TBiffBuilder b = OneSheet();
    b.Rec(c.id, c.body).Eof();
    ExpectXlsErr(TXlsErr::ErrExcelInvalid, [&] { Load(b); }, c.what);
  }
  // A BOUNDSHEET whose name runs past the body.
  TBiffBuilder names;
  names.Bof(0x05).Rec(0x0085, Le32(0) + TBytes{0, 0, 9, 0, 'a', 'b'}).Eof();
  ExpectXlsErr(TXlsErr::ErrExcelInvalid, [&] { Load(names); }, "BOUNDSHEET");
  // A cell in the globals has no sheet to go to.
  TBiffBuilder globalsCell;
  globalsCell.Bof(0x05).BoundSheet(u"S").Number(0, 0, 1).Eof().Bof(0x10).Eof();
  ExpectXlsErr(TXlsErr::ErrExcelInvalid, [&] { Load(globalsCell); }, "cell in globals");
}

TEST(XlsRecordLoader, UnnamedIdsAreKeptOpaqueOrDropped) {
  TBiffBuilder b = OneSheet();
  b.Rec(0x1060, {1}).Rec(0x1068, {2}).Rec(0x1070, {3}).Rec(0x0A00, {4}).Rec(0x1001, {5});
  b.Number(0, 0, 7).Eof();
  auto wb = Load(b);
  EXPECT_EQ(wb.Value(0, 0, 0).AsNumber(), 7);
  const auto& others = wb.Others(0);
  ASSERT_EQ(others.Count(), 3);
  EXPECT_NE(dynamic_cast<TxChartBaseRecord*>(others[0]), nullptr);
  EXPECT_EQ(others[0]->Get_GetId(), 0x1070);
  EXPECT_EQ(dynamic_cast<TxChartBaseRecord*>(others[1]), nullptr);
  EXPECT_EQ(others[1]->Get_GetId(), 0x0A00);
  EXPECT_EQ(dynamic_cast<TxBaseRecord*>(others[1])->Data, TBytes{4});
  EXPECT_NE(dynamic_cast<TxChartBaseRecord*>(others[2]), nullptr);

  // A CONTINUE with no record before it.
  TBiffBuilder lone;
  lone.Rec(0x003C, {1}).Bof(0x05).Eof();
  ExpectXlsErr(TXlsErr::ErrExcelInvalid, [&] { Load(lone); }, "lone CONTINUE");
}

TEST(XlsRecordLoader, DrawingsNotesHyperlinksAndEmbeddedChartsLeaveTheCellsAfterThem) {
  const TBytes drawing{0x0F, 0x00, 0x02, 0xF0, 0, 0, 0, 0};
  TBiffBuilder b = OneSheet();
  b.Number(0, 0, 1);
  // A comment: its drawing, OBJ, TXO with the text and runs in CONTINUE records, NOTE.
  b.Rec(0x00EC, drawing).Rec(0x005D, Le16(0x15) + Le16(0x12) + Le16(0x19) + Le16(1));
  b.Rec(0x00EC, drawing).Rec(0x01B6, Le16(0x212) + TBytes(8, 0) + Le16(4) + Le16(16) + Le32(0));
  b.Rec(0x003C, TBytes{0} + TBytes{'n', 'o', 't', 'e'}).Rec(0x003C, TBytes(16, 0));
  b.Rec(0x001C, Le16(0) + Le16(0) + Le16(0) + Le16(1) + XlString(u"me"));
  b.Number(1, 0, 2);
  // An embedded chart: drawing, OBJ, then a chart substream holding another one.
  b.Rec(0x00EC, drawing).Rec(0x005D, Le16(0x15) + Le16(0x12) + Le16(5) + Le16(2));
  b.Bof(0x20).Rec(0x1002, TBytes(16, 0)).Number(9, 9, 99).Bof(0x20).Eof().Rec(0x1033, {}).Eof();
  b.Number(2, 0, 3);
  // A hyperlink with its tooltip.
  b.Rec(0x01B8, TBytes(32, 0)).Rec(0x0800, Le16(0x0800) + TBytes(8, 0) + Le16('t') + Le16(0));
  b.Number(3, 0, 4).Eof();
  auto wb = Load(b);
  for (int row = 0; row < 4; ++row) EXPECT_EQ(wb.Value(0, row, 0).AsNumber(), row + 1) << row;
  // The cell of the chart's data stays with the chart.
  EXPECT_TRUE(wb.Value(0, 9, 9).IsEmpty());

  // Drawing objects have no place in the globals.
  TBiffBuilder g;
  g.Bof(0x05).Rec(0x005D, TBytes(4, 0)).Eof();
  ExpectXlsErr(TXlsErr::ErrExcelInvalid, [&] { Load(g); }, "OBJ in globals");
}

namespace {

// Records after FILEPASS are "encrypted" by XOR with a byte of their stream position,
// so a body decoded at the wrong position reads wrong.
uint8_t KeyAt(int64_t position) { return static_cast<uint8_t>(0x5A ^ (position * 7)); }

struct TPositionXor : TEncryptionEngine {
  bool CheckHash(const std::u16string& password) override { return password.empty(); }
  void Decode(std::span<const uint8_t> data, size_t start, int64_t streamPosition, size_t count, size_t,
              std::vector<uint8_t>& output) override {
    output.resize(count);
    for (size_t i = 0; i < count; ++i) output[i] = data[start + i] ^ KeyAt(streamPosition + static_cast<int64_t>(i));
  }
};

// Encrypts every record body after the first FILEPASS, except BOF, INTERFACEHDR and
// the first 4 bytes of BOUNDSHEET.
TBytes Encrypt(const TBytes& stream) {
  TBytes out = stream;
  bool on = false;
  for (size_t p = 0; p + 4 <= out.size();) {
    const uint16_t id = static_cast<uint16_t>(out[p] | (out[p + 1] << 8));
    const size_t size = out[p + 2] | (out[p + 3] << 8);
    const size_t body = p + 4;
    if (on && id != 0x0809 && id != 0x00E1) {
      for (size_t i = id == 0x0085 ? 4 : 0; i < size; ++i) out[body + i] ^= KeyAt(static_cast<int64_t>(body + i));
    }
    if (id == 0x002F) on = true;
    p = body + size;
  }
  return out;
}

}  // namespace

TEST(XlsRecordLoader, OpaqueRecordsCostNoMemoryPerRecordPastABound) {
  // Many empty records of an id nothing reads, in the globals, in a worksheet and in a sheet
  // of a kind the reader does not know: what is kept of them stays within the bound.
  constexpr size_t Many = 40000;
  TBytes many;
  for (size_t i = 0; i < Many; ++i) many.insert(many.end(), {0x00, 0x0A, 0, 0});
  TBiffBuilder b;
  b.Bof(0x05).BoundSheet(u"S").BoundSheet(u"U").Raw(many).Eof();
  b.Bof(0x10).Raw(many).Number(0, 0, 7).Eof();
  b.Bof(0x100).Raw(many).Eof();
  auto wb = Load(b);
  EXPECT_EQ(wb.Value(0, 0, 0).AsNumber(), 7);
  const size_t kept = static_cast<size_t>(wb.Workbook->Globals().FutureRecords().Count() + wb.Others(0).Count() +
                                          wb.Others(1).Count());
  EXPECT_GT(kept, 0u);
  EXPECT_LE(kept * TRecordDispatcher::OpaqueRecordCost, TRecordDispatcher::OpaqueBytes);
}

TEST(XlsRecordLoader, SheetsAreTheSubstreamsTheirOffsetsName) {
  TBiffBuilder first, second, unlisted;
  first.Bof(0x10).Number(0, 0, 1).Eof();
  second.Bof(0x10).Label(0, 0, u"two").Eof();
  unlisted.Bof(0x10).Number(0, 0, 3).Rec(0x0A00, TBytes(2000, 0)).Eof();
  auto wb = Load(WorkbookAt({{u"A", 2}, {u"B", 0}}, {first, unlisted, second}));
  ASSERT_EQ(wb.Workbook->Sheets().Get_Count(), 2);
  EXPECT_EQ(wb.Workbook->Globals().GetSheetName(0), u"A");
  EXPECT_EQ(wb.Value(0, 0, 0).AsString(), u"two");
  EXPECT_EQ(wb.Value(1, 0, 0).AsNumber(), 1);
}

TEST(XlsRecordLoader, AnOffsetOntoAnEmbeddedChartNamesNoSheet) {
  // Sheets read at their offsets only when every offset names a substream of the kind its
  // entry declares: a worksheet's offset onto a chart embedded in a substream leaves them
  // in stream order.
  for (const uint16_t version : {0x0600, 0x0500}) {
    // A worksheet whose A1 holds v, then `records` records of one byte, with a chart
    // embedded after them when chartAt is given (its offset in the substream); the chart's
    // cell B2 is no cell of the sheet.
    const auto sheet = [&](double v, uint32_t* chartAt = nullptr, size_t records = 0) {
      TBiffBuilder s;
      s.Bof(0x10, version).Number(0, 0, v);
      for (size_t i = 0; i < records; ++i) s.Rec(0x0A00, {0});
      if (chartAt) {
        *chartAt = s.Position();
        s.Bof(0x20, version).Number(1, 1, 98).Eof();
      }
      return s.Eof();
    };
    // The first substream runs over many sectors.
    uint32_t inFirst = 0, inThird = 0, inUnlisted = 0;
    const TBiffBuilder first = sheet(1, &inFirst, 20000), second = sheet(2), third = sheet(3, &inThird),
                       unlisted = sheet(99, &inUnlisted);
    const std::vector<std::pair<std::u16string, int>> inOrder = {{u"A", 0}, {u"B", 1}, {u"C", 2}};
    struct Case {
      const char* what;
      TBiffBuilder stream;
      std::vector<double> values;  // of A1, per sheet
    };
    const Case cases[] = {
        {"the third sheet's offset onto the chart in its own substream",
         WithOffsetInto(inOrder, {first, second, third}, 2, 2, inThird, version), {1, 2, 3}},
        {"the third sheet's offset onto a chart in a substream no entry names",
         WithOffsetInto(inOrder, {first, second, third, unlisted}, 2, 3, inUnlisted, version), {1, 2, 3}},
        {"the second sheet's offset onto the chart in the first sheet",
         WithOffsetInto(inOrder, {first, second, third}, 1, 0, inFirst, version), {1, 2, 3}},
        {"every offset zeroed",
         WorkbookAt({{u"A", OffsetZero}, {u"B", OffsetZero}, {u"C", OffsetZero}}, {first, second, third}, version),
         {1, 2, 3}},
        {"swapped, past the embedded charts",
         WorkbookAt({{u"A", 1}, {u"B", 0}, {u"C", 2}}, {first, second, third}, version), {2, 1, 3}},
    };
    for (const auto& c : cases) {
      const std::string what = std::string(version == 0x0600 ? "BIFF8: " : "BIFF5: ") + c.what;
      try {
        const auto wb = Load(c.stream, version);
        ASSERT_EQ(wb.Workbook->Sheets().Get_Count(), 3) << what;
        for (int i = 0; i < 3; ++i) {
          const TCellValue a1 = wb.Value(i, 0, 0);
          EXPECT_EQ(a1.IsNumber() ? a1.AsNumber() : -1, c.values[static_cast<size_t>(i)]) << what << ", sheet " << i;
          EXPECT_TRUE(wb.Value(i, 1, 1).IsEmpty()) << what << ", sheet " << i;
        }
      } catch (const EXlrException& e) {
        ADD_FAILURE() << what << ": " << Utf16ToUtf8(e.Message());
      }
    }
  }
}

TEST(XlsRecordLoader, ASubstreamNoSheetNamesDoesNotDecideHowTheSheetsAreRead) {
  // A worksheet substream that no entry names, whose embedded chart has no EOF, so that it
  // never closes: wherever it lies, the sheets whose offsets are right read their own cells.
  for (const uint16_t version : {0x0600, 0x0500}) {
    const auto sheet = [&](double v) {
      TBiffBuilder s;
      s.Bof(0x10, version).Number(0, 0, v).Eof();
      return s;
    };
    TBiffBuilder unclosed;
    unclosed.Bof(0x10, version).Number(0, 0, 99).Number(1, 1, 99).Bof(0x20, version).Number(1, 1, 98).Eof();
    struct Case {
      const char* what;
      TBiffBuilder stream;
    };
    const Case cases[] = {
        {"between the sheets", WorkbookAt({{u"A", 0}, {u"B", 2}}, {sheet(1), unclosed, sheet(2)}, version)},
        {"before the sheets", WorkbookAt({{u"A", 1}, {u"B", 2}}, {unclosed, sheet(1), sheet(2)}, version)},
        {"before, between and after them",
         WorkbookAt({{u"A", 1}, {u"B", 3}}, {unclosed, sheet(1), unclosed, sheet(2), unclosed}, version)},
        {"swapped, between them", WorkbookAt({{u"A", 2}, {u"B", 0}}, {sheet(2), unclosed, sheet(1)}, version)},
    };
    for (const auto& c : cases) {
      const std::string what = std::string(version == 0x0600 ? "BIFF8: " : "BIFF5: ") + c.what;
      try {
        const auto wb = Load(c.stream, version);
        ASSERT_EQ(wb.Workbook->Sheets().Get_Count(), 2) << what;
        for (int i = 0; i < 2; ++i) {
          const TCellValue a1 = wb.Value(i, 0, 0);
          EXPECT_EQ(a1.IsNumber() ? a1.AsNumber() : -1, i + 1) << what << ", sheet " << i;
          EXPECT_TRUE(wb.Value(i, 1, 1).IsEmpty()) << what << ", sheet " << i;
        }
      } catch (const EXlrException& e) {
        ADD_FAILURE() << what << ": " << Utf16ToUtf8(e.Message());
      }
    }
  }
}

TEST(XlsRecordLoader, AnOffsetOfTheRightKindInsideASheetReadBeforeItLeavesTheSheetsInStreamOrder) {
  // A chart sheet whose offset names the chart embedded in the worksheet before it: a BOF
  // of the kind its entry declares, but one that reading the worksheet consumes. The
  // sheets are then read in stream order, as with the offsets zeroed.
  for (const uint16_t version : {0x0600, 0x0500}) {
    const std::string what = version == 0x0600 ? "BIFF8" : "BIFF5";
    TBiffBuilder embedding, chart;
    embedding.Bof(0x10, version).Number(0, 0, 1);
    const uint32_t chartAt = embedding.Position();
    embedding.Bof(0x20, version).Number(1, 1, 98).Eof().Number(2, 2, 3).Eof();
    chart.Bof(0x20, version).Rec(0x1033, {}).Eof();
    for (const bool zeroed : {false, true}) {
      const TBiffBuilder stream =
          zeroed ? WorkbookAt({{u"W", OffsetZero}, {u"C", OffsetZero}}, {embedding, chart}, version, {0, 2})
                 : WithOffsetInto({{u"W", 0}, {u"C", 1}}, {embedding, chart}, 1, 0, chartAt, version, {0, 2});
      try {
        const auto wb = Load(stream, version);
        ASSERT_EQ(wb.Workbook->Sheets().Get_Count(), 2) << what << zeroed;
        EXPECT_EQ(wb.Workbook->SheetType(0), TSheetType::Worksheet) << what << zeroed;
        EXPECT_EQ(wb.Value(0, 0, 0).AsNumber(), 1) << what << zeroed;
        EXPECT_EQ(wb.Value(0, 2, 2).AsNumber(), 3) << what << zeroed;
        EXPECT_TRUE(wb.Value(0, 1, 1).IsEmpty()) << what << zeroed;
        EXPECT_EQ(wb.Workbook->SheetType(1), TSheetType::Chart) << what << zeroed;
      } catch (const EXlrException& e) {
        ADD_FAILURE() << what << zeroed << ": " << Utf16ToUtf8(e.Message());
      }
    }
  }
}

TEST(XlsRecordLoader, WholeSheetsFollowedByDamageAreRead) {
  // Every sheet ends with its EOF; after the last, a record header announces a body the
  // stream does not hold, or one longer than any record. Those bytes belong to no sheet.
  // The stream small (kept in the mini stream) and large (in regular sectors, where the
  // records are read in place).
  for (const auto& [version, padding] : {std::pair<uint16_t, size_t>{0x0600, 0}, {0x0600, 6000}, {0x0500, 0}, {0x0500, 6000}}) {
    const auto sheet = [version = version, padding = padding](double v) {
      TBiffBuilder s;
      s.Bof(0x10, version).Number(0, 0, v);
      if (padding > 0) s.Rec(0x0A00, TBytes(padding, 0));
      return s.Eof();
    };
    const TBytes tails[] = {Le16(0x0A00) + Le16(100) + TBytes{1, 2}, Le16(0x0A00) + Le16(0xFFFF) + TBytes(8, 0),
                            Le16(0x0809) + Le16(0x2000)};
    for (const TBytes& tail : tails) {
      for (const bool zeroed : {false, true}) {
        const int second = zeroed ? OffsetZero : 1, third = zeroed ? OffsetZero : 2, first = zeroed ? OffsetZero : 0;
        TBiffBuilder stream = WorkbookAt({{u"A", first}, {u"B", second}, {u"C", third}}, {sheet(1), sheet(2), sheet(3)}, version);
        stream.Raw(tail);
        const std::string what = std::string(version == 0x0600 ? "BIFF8" : "BIFF5") + (zeroed ? ", zeroed, " : ", ") +
                                 std::to_string(tail[2] | (tail[3] << 8)) + ", padding " + std::to_string(padding);
        try {
          const auto wb = Load(stream, version);
          ASSERT_EQ(wb.Workbook->Sheets().Get_Count(), 3) << what;
          for (int i = 0; i < 3; ++i) EXPECT_EQ(wb.Value(i, 0, 0).AsNumber(), i + 1) << what << ", sheet " << i;
        } catch (const EXlrException& e) {
          ADD_FAILURE() << what << ": " << Utf16ToUtf8(e.Message());
        }
      }
    }
  }
}

TEST(XlsRecordLoader, SheetsReadAtTheirOffsetsReadTheStreamOnceAndNothingNoSheetNames) {
  // Sheets of many records each, read at their offsets (in order, swapped), with a long
  // substream no sheet names between them: what the compound file reads is about the
  // sheets' bytes and the globals, each once; the unnamed substream is passed over unread.
  const auto sheet = [](double v) {
    TBiffBuilder s;
    s.Bof(0x10);
    for (uint16_t row = 0; row < 6000; ++row) s.Number(row, 0, v);
    return s.Eof();
  };
  const TBiffBuilder first = sheet(1), unnamed = sheet(99), second = sheet(2);
  const size_t sheetBytes = first.Bytes().size();
  for (const bool swapped : {false, true}) {
    const TBiffBuilder stream =
        WorkbookAt({{u"A", swapped ? 2 : 0}, {u"B", swapped ? 0 : 2}}, {first, unnamed, second});
    Ole2Builder container;
    container.AddStream(u"Workbook", stream.Bytes());
    TMemoryStream bytes(container.Build());
    TCountingStream file(bytes);
    const auto wb = LoadFile(file);
    ASSERT_EQ(wb.Workbook->Sheets().Get_Count(), 2) << swapped;
    EXPECT_EQ(wb.Value(0, 5999, 0).AsNumber(), swapped ? 2 : 1) << swapped;
    EXPECT_EQ(wb.Value(1, 5999, 0).AsNumber(), swapped ? 1 : 2) << swapped;
    // Beside the sheets: the header, the FAT and the directory, and what a run of sectors
    // read before a jump holds after it.
    EXPECT_LE(file.Bytes, 2 * sheetBytes + 80 * 1024) << swapped;
    EXPECT_GT(static_cast<size_t>(file.Size()), 3 * sheetBytes) << swapped;
  }
}

TEST(XlsRecordLoader, MoveToSheetSeeksForwardToTheOffsetOfTheSheet) {
  // Three substreams, told apart by their BOF types; the directory names them out of order.
  // The BIFF5/7 loader ("Book") moves the same way.
  TBiffBuilder b;
  b.Bof(0x05).Eof();
  const uint32_t chart = b.Position();
  b.Bof(0x20).Eof();
  const uint32_t macro = b.Position();
  b.Bof(0x40).Rec(0x0A00, TBytes(3000, 7)).Eof();  // the stream runs over several sectors
  const uint32_t worksheet = b.Position();
  b.Bof(0x10).Eof();
  for (const bool biff8 : {true, false}) {
    const char* what = biff8 ? "BIFF8" : "BIFF5";
    Ole2Builder container;
    container.AddStream(u"Book", b.Bytes());
    TMemoryStream file(container.Build());
    TOle2File ole(file);
    ole.SelectStream(u"Book");
    TWorkbookGlobals g;
    g.InitBiff8X();
    g.AddBoundSheetFromFile(1, std::make_unique<TBoundSheetRecord>(0, u"W", worksheet));
    g.AddBoundSheetFromFile(2, std::make_unique<TBoundSheetRecord>(0, u"C", chart));
    g.AddBoundSheetFromFile(3, std::make_unique<TBoundSheetRecord>(0, u"M", macro));
    std::unique_ptr<TBinRecordLoader> loader;
    if (biff8) loader = std::make_unique<TXlsRecordLoader>(ole, g, TXlsBiffVersion::Excel2007, nullptr, nullptr);
    else loader = std::make_unique<TXls95RecordLoader>(ole, g, TXlsBiffVersion::Excel2007, nullptr, nullptr, nullptr);
    loader->ReadHeader();
    // To the sheet whose BOF is the very record after the globals' EOF, its header read.
    loader->LoadBOFRecord();
    loader->LoadRecord(true);
    ASSERT_EQ(loader->RecordPosition(), chart) << what;
    for (const auto& [sheet, type, at] : {std::tuple{1, 0x20, chart}, {2, 0x40, macro}, {0, 0x10, worksheet}}) {
      loader->MoveToSheet(sheet, g);
      loader->ReadHeader();
      EXPECT_EQ(loader->RecordPosition(), at) << what << " sheet " << sheet;
      auto bof = loader->LoadBOFRecord();
      ASSERT_TRUE(bof) << what << " sheet " << sheet;
      EXPECT_EQ(bof->Get_BOFType(), type) << what << " sheet " << sheet;
    }
    // A sheet already passed, and one the directory does not have.
    ExpectXlsErr(TXlsErr::ErrExcelInvalid, [&] { loader->MoveToSheet(1, g); }, what);
    EXPECT_ANY_THROW(loader->MoveToSheet(3, g)) << what;
    loader.reset();
    g.DestroyBiff8X();
  }
}

TEST(XlsRecordLoader, AnOffsetWhereTheCompoundFileHasNoSectorIsNoSheet) {
  // The second sheet's offset names a place well after the sheets that the stream's sector
  // chain does not reach: no sheet is there, so the sheets are read in stream order, which
  // never reads that far.
  TBiffBuilder first, second, rest;
  first.Bof(0x10).Number(0, 0, 1).Eof();
  second.Bof(0x10).Number(0, 0, 2).Eof();
  rest.Raw(TBytes(16384, 0));
  const TBytes stream = WithOffsetInto({{u"A", 0}, {u"B", 2}}, {first, second, rest}, 1, 2, 16384 - 4096).Bytes();
  const uint32_t unreachable = static_cast<uint32_t>(stream.size() - 4096);
  Ole2Builder container;
  const int sid = container.AddStream(u"Workbook", stream);
  TBytes file = container.Build();
  container.SetFat(file, container.StartOf(sid) + unreachable / 512 - 1, Ole2Builder::EndOfChain);
  auto wb = LoadFile(file);
  ASSERT_EQ(wb.Workbook->Sheets().Get_Count(), 2);
  EXPECT_EQ(wb.Value(0, 0, 0).AsNumber(), 1);
  EXPECT_EQ(wb.Value(1, 0, 0).AsNumber(), 2);
}

TEST(XlsRecordLoader, ANumberFormatReadsAcrossItsContinueRecords) {
  // A FORMAT whose string runs on into CONTINUE records, each starting with the option
  // byte of the rest of the text.
  struct Case {
    const char* what;
    std::vector<TBytes> parts;  // the record body after the format id, then each CONTINUE body
    std::optional<std::u16string> text;  // none: the record is refused
  };
  const TBytes head = Le16(7) + TBytes{0};
  const Case cases[] = {
      {"in one record", {head + TBytes{'0', '.', '0', '0', ' ', 'k', 'g'}}, u"0.00 kg"},
      {"8-bit, then 8-bit", {head + TBytes{'0', '.', '0'}, TBytes{0, '0', ' ', 'k', 'g'}}, u"0.00 kg"},
      {"8-bit, then 16-bit", {head + TBytes{'0', '.'}, TBytes{1, '0', 0, '0', 0, ' ', 0, 0x3A, 0x04, 0x33, 0x04}},
       u"0.00 \u043A\u0433"},
      {"cut short", {head + TBytes{'0', '.'}, TBytes{0, '0'}}, std::nullopt},
      // A count of 0 and nothing after it, not even the option byte: an empty format.
      {"empty, no option byte", {Le16(0)}, u""},
      {"empty, no option byte, then an empty CONTINUE", {Le16(0), TBytes{}}, u""},
      {"empty, then an empty CONTINUE", {Le16(0) + TBytes{0}, TBytes{}}, u""},
      // A count of 0 is the empty format whatever its option byte announces.
      {"empty, rich text without its run count", {Le16(0) + TBytes{0x08}}, u""},
      {"empty, far-east data without their size", {Le16(0) + TBytes{0x04}}, u""},
      {"empty, 16-bit, rich text and far-east, then an empty CONTINUE", {Le16(0) + TBytes{0x0D}, TBytes{}}, u""},
      {"empty, rich text with a run", {Le16(0) + TBytes{0x08} + Le16(1) + Le16(0) + Le16(1)}, u""},
      {"rich text with its run", {Le16(2) + TBytes{0x08} + Le16(1) + TBytes{'0', '%'} + Le16(0) + Le16(1)}, u"0%"},
      {"rich text without its run count", {Le16(2) + TBytes{0x08}}, std::nullopt},
  };
  for (const auto& c : cases) {
    TBiffBuilder b;
    b.Bof(0x05).Rec(0x041E, Le16(164) + c.parts[0]);
    for (size_t i = 1; i < c.parts.size(); ++i) b.Rec(0x003C, c.parts[i]);
    b.Rec(0x041E, Le16(165) + Le16(1) + TBytes{0, '@'});
    b.BoundSheet(u"S").Eof().Bof(0x10).Number(0, 0, 1).Eof();
    if (!c.text) {
      ExpectXlsErr(TXlsErr::ErrReadingRecord, [&] { Load(b); }, c.what);
      continue;
    }
    TLoaded wb;
    try {
      wb = Load(b);
    } catch (const EXlrException& e) {
      ADD_FAILURE() << c.what << ": " << Utf16ToUtf8(e.Message());
      continue;
    }
    EXPECT_EQ(wb.Workbook->Globals().Formats().Format(164), *c.text) << c.what;
    EXPECT_EQ(wb.Workbook->Globals().Formats().Format(165), u"@") << c.what;
    EXPECT_EQ(wb.Value(0, 0, 0).AsNumber(), 1) << c.what;
  }
}

TEST(XlsRecordLoader, BodiesAfterFilePassAreDecrypted) {
  const auto globals = [](uint32_t sheetAt) {
    TBiffBuilder g;
    g.Bof(0x05).Rec(0x002F, Le16(1) + Le16(1) + Le16(1) + TBytes(48, 0)).Rec(0x00E1, Le16(0x04B0));
    g.Rec(0x0085, Le32(sheetAt) + TBytes{0, 0} + XlString(u"Secret", 1));
    return g.Eof();
  };
  const uint32_t sheetAt = globals(0xFFFFFFFF).Position();
  TBiffBuilder plain = globals(sheetAt);
  plain.Bof(0x10).Number(1, 1, 42.25).Label(1, 2, u"hid").Eof();
  TBiffBuilder encrypted;
  encrypted.Raw(Encrypt(plain.Bytes()));
  auto wb = Load(encrypted, [](const TFilePassRecord&, const std::u16string&) { return std::make_unique<TPositionXor>(); });
  // The sheet's stream offset and the INTERFACEHDR body were stored in the clear.
  EXPECT_EQ(wb.Workbook->Globals().GetSheetName(0), u"Secret");
  EXPECT_EQ(wb.Workbook->Globals().BoundSheets().BoundSheets()[0].GetOffset(), sheetAt);
  const auto& kept = wb.Workbook->Globals().FutureRecords();
  ASSERT_EQ(kept.Count(), 1);
  EXPECT_EQ(kept[0]->Get_GetId(), 0x00E1);
  EXPECT_EQ(dynamic_cast<TxBaseRecord*>(kept[0])->Data, Le16(0x04B0));
  EXPECT_EQ(wb.Value(0, 1, 1).AsNumber(), 42.25);
  EXPECT_EQ(wb.Value(0, 1, 2).AsString(), u"hid");

  // The record's own engine (RC4 with MD5, made-up verifier) takes no password.
  ExpectXlsErr(TXlsErr::ErrInvalidPassword, [&] { Load(encrypted); });

  // Two sheets whose offsets are swapped, a chart embedded in the first substream: the BOF
  // records at the offsets, which are stored in the clear, name worksheets.
  const auto twoSheets = [](uint32_t firstAt, uint32_t secondAt) {
    TBiffBuilder g;
    g.Bof(0x05).Rec(0x002F, Le16(1) + Le16(1) + Le16(1) + TBytes(48, 0));
    g.Rec(0x0085, Le32(firstAt) + TBytes{0, 0} + XlString(u"A", 1));
    g.Rec(0x0085, Le32(secondAt) + TBytes{0, 0} + XlString(u"B", 1));
    return g.Eof();
  };
  TBiffBuilder charted, plainSheet;
  charted.Bof(0x10).Number(0, 0, 1).Bof(0x20).Rec(0x1033, TBytes(30, 0)).Eof().Eof();
  plainSheet.Bof(0x10).Number(0, 0, 2).Eof();
  const uint32_t chartedAt = twoSheets(0, 0).Position(), plainAt = chartedAt + charted.Position();
  TBiffBuilder swapped = twoSheets(plainAt, chartedAt);
  swapped.Raw(charted.Bytes()).Raw(plainSheet.Bytes());
  TBiffBuilder swappedEncrypted;
  swappedEncrypted.Raw(Encrypt(swapped.Bytes()));
  auto two = Load(swappedEncrypted,
                  [](const TFilePassRecord&, const std::u16string&) { return std::make_unique<TPositionXor>(); });
  ASSERT_EQ(two.Workbook->Sheets().Get_Count(), 2);
  EXPECT_EQ(two.Value(0, 0, 0).AsNumber(), 2);
  EXPECT_EQ(two.Value(1, 0, 0).AsNumber(), 1);
}

namespace {

// A sheet of `rows` rows of ten cells, each row one record of every plain kind: ROW,
// NUMBER, RK, LABELSST, BLANK, a MULRK of three, a MULBLANK of two and another LABELSST,
// after a string table of 5,000 texts, with a DBCELL after every 32 rows; a FORMULA after
// row `formulaAfter` ends the run.
// Built in place: a megabyte-long stream through the builder's sums would take long.
constexpr uint32_t kTexts = 5000;
std::u16string TextOf(uint32_t i) { return u"t" + Utf8ToUtf16(std::to_string(i)); }
uint32_t TextAt(uint32_t row, uint32_t col) { return (row * 7 + col * 13) % kTexts; }

TBytes LongSheet(uint32_t rows, uint32_t formulaAfter, const TBytes& tail) {
  TBytes out;
  const auto rec = [&](uint16_t id, const TBytes& body) {
    const TBytes head = Le16(id) + Le16(static_cast<uint32_t>(body.size()));
    out.insert(out.end(), head.begin(), head.end());
    out.insert(out.end(), body.begin(), body.end());
  };
  const auto rk = [](uint32_t v) { return Le32((v << 2) | 2); };
  TBiffBuilder head;
  head.Bof(0x05).BoundSheet(u"S");
  out = head.Bytes();
  // The string table, in CONTINUE records of up to 8,224 bytes cut between strings.
  TBytes sst = Le32(kTexts) + Le32(kTexts);
  bool first = true;
  for (uint32_t i = 0; i < kTexts; ++i) {
    const TBytes s = XlString(TextOf(i));
    if (sst.size() + s.size() > 8224) {
      rec(first ? 0x00FC : 0x003C, sst);
      first = false;
      sst.clear();
    }
    sst.insert(sst.end(), s.begin(), s.end());
  }
  rec(first ? 0x00FC : 0x003C, sst);
  rec(0x000A, {});
  // The sheet's BOUNDSHEET points at its BOF.
  const size_t offsetField = TBiffBuilder().Bof(0x05).Bytes().size() + 4;
  const TBytes sheetAt = Le32(static_cast<uint32_t>(out.size()));
  std::copy(sheetAt.begin(), sheetAt.end(), out.begin() + static_cast<std::ptrdiff_t>(offsetField));
  const TBytes bof = TBiffBuilder().Bof(0x10).Bytes();
  out.insert(out.end(), bof.begin(), bof.end());
  for (uint32_t r = 0; r < rows; ++r) {
    const uint16_t row = static_cast<uint16_t>(r);
    rec(0x0208, Le16(row) + Le16(0) + Le16(10) + Le16(255) + Le16(0) + Le16(0) + Le32(0x100));
    rec(0x0203, TBiffBuilder::Cell(row, 0, 0) + LeF64(r + 0.5));
    rec(0x027E, TBiffBuilder::Cell(row, 1, 0) + rk(r));
    rec(0x00FD, LabelSst(row, 2, TextAt(r, 2)));
    rec(0x0201, TBiffBuilder::Cell(row, 3, 0));
    rec(0x00BD, Le16(row) + Le16(4) + Le16(0) + rk(r + 4) + Le16(0) + rk(r + 5) + Le16(0) + rk(r + 6) + Le16(6));
    rec(0x00BE, Le16(row) + Le16(7) + Le16(0) + Le16(0) + Le16(8));
    rec(0x00FD, LabelSst(row, 9, TextAt(r, 9)));
    if (r % 32 == 31) rec(0x00D7, Le32(0) + Le16(0) + Le16(0));  // DBCELL, as Excel writes them
    if (r == formulaAfter) rec(0x0006, TBiffBuilder::Cell(row, 10, 0) + LeF64(r) + Le16(0) + Le32(0) + Le16(3) + TBytes{0x1E, 1, 0});
  }
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

TBiffBuilder Stream(const TBytes& bytes) {
  TBiffBuilder b;
  b.Raw(bytes);
  return b;
}

}  // namespace

TEST(XlsRecordLoader, LongRunsOfCellsLoad) {
  // Long runs of cell records, their strings in a table over many records.
  constexpr uint32_t rows = 52000;
  const auto wb = Load(Stream(LongSheet(rows, 7000, TBiffBuilder().Eof().Bytes())));
  const TCellList& cells = wb.Workbook->Sheets()[0].Cells();
  ASSERT_EQ(cells.Get_Count(), static_cast<int32_t>(rows));
  size_t bad = 0;
  for (uint32_t r = 0; r < rows && bad < 5; ++r) {
    const auto row = static_cast<int>(r);
    const size_t before = bad;
    bad += wb.Value(0, row, 0).AsNumber() != r + 0.5;
    bad += wb.Value(0, row, 1).AsNumber() != r;
    bad += wb.Value(0, row, 2).AsString() != TextOf(TextAt(r, 2));
    for (uint32_t c = 4; c <= 6; ++c) bad += wb.Value(0, row, static_cast<int>(c)).AsNumber() != r + c;
    bad += wb.Value(0, row, 9).AsString() != TextOf(TextAt(r, 9));
    bad += cells.Cells(row).size() != (r == 7000 ? 11u : 10u);
    bad += cells.RowRecord(row) == nullptr;
    EXPECT_EQ(bad, before) << "row " << r;
  }
  EXPECT_EQ(wb.Value(0, 7000, 10).AsFormula().FormulaResult().FNumber, 7000);
}

TEST(XlsRecordLoader, LongRunFailsWithItsFirstError) {
  // The stream cut inside a record's body at the end.
  const TBytes cut = Le16(0x0203) + Le16(14) + TBytes{1, 2, 3};
  ExpectXlsErr(TXlsErr::ErrEofReached, [&] { Load(Stream(LongSheet(52000, 1u << 30, cut))); }, "cut");
  // A string index past the table before it, mid-run and among the last records read:
  // that error comes first.
  for (uint16_t row : {40000, 51999}) {
    TBytes bytes = LongSheet(52000, 1u << 30, cut);
    const TBytes good = LabelSst(row, 2, TextAt(row, 2));
    const auto at = std::search(bytes.begin(), bytes.end(), good.begin(), good.end());
    ASSERT_NE(at, bytes.end());
    const TBytes past = Le32(kTexts);
    std::copy(past.begin(), past.end(), at + 6);
    ExpectXlsErr(TXlsErr::ErrExcelInvalid, [&] { Load(Stream(bytes)); }, "index past the table, row " + std::to_string(row));
  }
  // A short body before the cut: one without a cell position, and cells whose body holds
  // the position but not the value.
  const TBytes position = TBiffBuilder::Cell(3, 3, 0);
  for (uint16_t id : {0x0203, 0x027E, 0x00FD}) {
    const TBytes bytes = LongSheet(52000, 1u << 30, Le16(id) + Le16(6) + position + cut);
    ExpectXlsErr(TXlsErr::ErrExcelInvalid, [&] { Load(Stream(bytes)); }, "body of 6 bytes, id " + std::to_string(id));
  }
  const TBytes bytes = LongSheet(52000, 1u << 30, Le16(0x027E) + Le16(2) + TBytes{0, 0} + cut);
  ExpectXlsErr(TXlsErr::ErrExcelInvalid, [&] { Load(Stream(bytes)); }, "short body");
}
