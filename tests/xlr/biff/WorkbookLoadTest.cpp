// The workbook walk, the globals and sheet loaders and the record dispatcher, driven by
// BIFF8 streams built in a few lines.
#include <gtest/gtest.h>

#include "BiffBuilder.h"
#include "TestRecordLoader.h"
#include "WorkbookCells.h"
#include "xlr/ExpectXlsErr.h"
#include "xlr/crypt/EncryptionData.h"
#include "xlr/model/CellList.h"
#include "xlr/model/CellValue.h"
#include "xlr/model/ColInfoList.h"
#include "xlr/model/NumberRecord.h"
#include "xlr/model/SST.h"
#include "xlr/model/FontRecordList.h"
#include "xlr/model/StyleRecordList.h"
#include "xlr/model/XFRecordList.h"
#include "xlr/model/Workbook.h"

using namespace xlr;
using namespace xlr::test;

namespace {

std::unique_ptr<TWorkbook> Load(const TBiffBuilder& b, TProtection* protection = nullptr,
                                TEncryptionEngineFactory engines = {}) {
  auto wb = std::make_unique<TWorkbook>();
  wb->Globals().InitBiff8X();
  TTestRecordLoader loader(b.Bytes(), wb->Globals(), std::make_unique<TEncryptionData>(protection));
  loader.EngineFactory = std::move(engines);
  wb->LoadFromStream(loader, protection);
  wb->Globals().DestroyBiff8X();
  return wb;
}

// Globals naming the given sheets, then nothing else.
TBiffBuilder Globals(std::initializer_list<std::u16string> sheets) {
  TBiffBuilder b;
  b.Bof(0x05);
  for (const auto& s : sheets) b.BoundSheet(s);
  b.Eof();
  return b;
}

}  // namespace

TEST(WorkbookWalk, SheetsFollowTheDirectoryAndTheirOwnBofType) {
  // Three substreams, two directory entries: the third is not read.
  TBiffBuilder b = Globals({u"One", u"Two"});
  b.Bof(0x10).Number(0, 0, 1).Eof();
  b.Bof(0x10).Number(0, 0, 2).Eof();
  b.Bof(0x10).Number(0, 0, 3).Eof();
  auto wb = Load(b);
  ASSERT_EQ(wb->Sheets().Get_Count(), 2);
  EXPECT_EQ(Value(*wb, 1, 0, 0).AsNumber(), 2);
  EXPECT_TRUE(wb->GlobalsLoaded);

  struct Case {
    uint16_t bofType;
    TSheetType kind;
  } kinds[] = {{0x10, TSheetType::Worksheet}, {0x20, TSheetType::Chart}, {0x40, TSheetType::Macro},
               {0x100, TSheetType::Other}, {0x06, TSheetType::Other}};
  for (const auto& c : kinds) {
    TBiffBuilder k = Globals({u"S"});
    // Unknown kinds keep their records, nested BOF/EOF pairs included.
    k.Bof(c.bofType).Rec(0x1033, {}).Bof(0x20).Number(1, 1, 5).Eof().Rec(0x1034, {}).Eof();
    auto w = Load(k);
    ASSERT_EQ(w->Sheets().Get_Count(), 1) << c.bofType;
    EXPECT_EQ(w->SheetType(0), c.kind) << c.bofType;
    EXPECT_EQ(w->IsWorkSheet(0), c.kind == TSheetType::Worksheet) << c.bofType;
    EXPECT_EQ(w->Sheets()[0].FBOF()->Get_BOFType(), c.bofType);
  }
}

TEST(WorkbookWalk, EachSheetIsTheSubstreamItsOffsetNamesOrElseTheSubstreamsInStreamOrder) {
  auto sheet = [](double v) {
    TBiffBuilder s;
    s.Bof(0x10).Number(0, 0, v).Eof();
    return s;
  };
  TBiffBuilder unlisted;
  unlisted.Bof(0x10).Number(0, 0, 99).Bof(0x20).Number(1, 1, 98).Eof().Rec(0x1034, {}).Eof();
  struct Case {
    const char* what;
    TBiffBuilder stream;
    std::vector<double> values;  // of A1, per sheet
  };
  const Case cases[] = {
      // Every offset names a sheet substream of its own: each sheet is read there.
      {"in stream order", WorkbookAt({{u"A", 0}, {u"B", 1}}, {sheet(1), sheet(2)}), {1, 2}},
      {"swapped", WorkbookAt({{u"A", 1}, {u"B", 0}}, {sheet(1), sheet(2)}), {2, 1}},
      {"an unlisted substream before the last sheet", WorkbookAt({{u"A", 0}, {u"B", 2}}, {sheet(1), unlisted, sheet(3)}),
       {1, 3}},
      {"unlisted ones first and last",
       WorkbookAt({{u"A", 2}, {u"B", 1}}, {unlisted, sheet(2), sheet(3), unlisted}), {3, 2}},
      // Any offset that does not: the sheets are the substreams in stream order.
      {"offsets zeroed", WorkbookAt({{u"A", OffsetZero}, {u"B", OffsetZero}}, {sheet(1), sheet(2)}), {1, 2}},
      {"one offset past the stream", WorkbookAt({{u"A", 0}, {u"B", PastTheStream}}, {sheet(1), sheet(2)}), {1, 2}},
      {"swapped, but one zeroed", WorkbookAt({{u"A", 1}, {u"B", OffsetZero}}, {sheet(1), sheet(2)}), {1, 2}},
      {"two at the same substream", WorkbookAt({{u"A", 1}, {u"B", 1}}, {sheet(1), sheet(2)}), {1, 2}},
      {"an unlisted substream is a sheet then",
       WorkbookAt({{u"A", 2}, {u"B", PastTheStream}}, {sheet(1), unlisted, sheet(3)}), {1, 99}},
      {"an offset onto the record after a BOF", WithOffsetInto({{u"A", 1}, {u"B", 0}}, {sheet(1), sheet(2)}, 1, 0, 20),
       {1, 2}},
  };
  for (const auto& c : cases) {
    auto wb = Load(c.stream);
    ASSERT_EQ(wb->Sheets().Get_Count(), static_cast<int32_t>(c.values.size())) << c.what;
    for (size_t i = 0; i < c.values.size(); ++i) {
      EXPECT_EQ(Value(*wb, static_cast<int>(i), 0, 0).AsNumber(), c.values[i]) << c.what << " sheet " << i;
      EXPECT_TRUE(Value(*wb, static_cast<int>(i), 1, 1).IsEmpty()) << c.what << " sheet " << i;
    }
  }

  // Streams that end early. In stream order, as many substreams as the directory has
  // sheets are needed. At their offsets, the last sheet's BOF must be there; the sheet
  // then closes where the stream ends.
  const TBytes whole = WorkbookAt({{u"A", 1}, {u"B", 0}}, {sheet(1), sheet(2)}).Bytes();
  const auto cut = [&](size_t fromEnd) {
    TBiffBuilder b;
    b.Raw(TBytes(whole.begin(), whole.end() - static_cast<std::ptrdiff_t>(fromEnd)));
    return b;
  };
  const size_t last = sheet(2).Bytes().size();
  auto wb = Load(cut(last - 20));  // the second substream's BOF and nothing after it
  ASSERT_EQ(wb->Sheets().Get_Count(), 2);
  EXPECT_TRUE(Value(*wb, 0, 0, 0).IsEmpty());
  EXPECT_EQ(Value(*wb, 1, 0, 0).AsNumber(), 1);
  ExpectXlsErr(TXlsErr::ErrExcelInvalid, [&] { Load(cut(last - 6)); }, "cut inside the last BOF");
  ExpectXlsErr(TXlsErr::ErrExcelInvalid, [&] { Load(WorkbookAt({{u"A", OffsetZero}, {u"B", OffsetZero}}, {sheet(1)})); },
               "zeroed, one substream short");

  // An offset onto the BOF of a chart embedded in the sheet before it names no sheet: the
  // sheets are read in stream order, the chart with its sheet.
  TBiffBuilder embedding;
  embedding.Bof(0x10).Number(0, 0, 1);
  const uint32_t chartAt = embedding.Position();
  embedding.Bof(0x20).Eof().Eof();
  auto charted = Load(WithOffsetInto({{u"A", 0}, {u"B", 1}}, {embedding, sheet(2)}, 1, 0, chartAt));
  ASSERT_EQ(charted->Sheets().Get_Count(), 2);
  EXPECT_EQ(Value(*charted, 0, 0, 0).AsNumber(), 1);
  EXPECT_EQ(Value(*charted, 1, 0, 0).AsNumber(), 2);
}

TEST(WorkbookWalk, SheetSubstreamsWithoutADirectoryFailBeforeAnySheetIsMade) {
  // Globals that list no sheet, then many worksheet substreams: XlsErr 4 at the first one,
  // with no sheet made and the stream read no further.
  TBiffBuilder b;
  b.Bof(0x05).Eof();
  const uint32_t first = b.Position();
  for (int i = 0; i < 1000; ++i) b.Bof(0x10).Number(0, 0, i).Eof();
  TWorkbook wb;
  wb.Globals().InitBiff8X();
  TTestRecordLoader loader(b.Bytes(), wb.Globals(), std::make_unique<TEncryptionData>(nullptr));
  ExpectXlsErr(TXlsErr::ErrExcelInvalid, [&] { wb.LoadFromStream(loader, nullptr); });
  EXPECT_EQ(wb.Sheets().Get_Count(), 0);
  EXPECT_EQ(loader.RecordPosition(), first + 20);  // the record after the first sheet's BOF
  wb.Globals().DestroyBiff8X();
}

TEST(WorkbookWalk, BetweenSubstreamsOnlyEofMayStand) {
  TBiffBuilder ok = Globals({u"A", u"B"});
  ok.Bof(0x10).Eof().Eof().Bof(0x10).Number(2, 3, 4).Eof();
  auto wb = Load(ok);
  EXPECT_EQ(wb->Sheets().Get_Count(), 2);
  EXPECT_EQ(Value(*wb, 1, 2, 3).AsNumber(), 4);

  // Read in stream order (the first offset names no BOF), a stray record between the
  // substreams is met: the stream is damaged. Read at their offsets, the sheets are found
  // without the stream between them being read.
  TBiffBuilder first;
  first.Bof(0x10).Eof().Label(0, 0, u"stray");
  TBiffBuilder second;
  second.Bof(0x10).Number(0, 0, 2).Eof();
  ExpectXlsErr(TXlsErr::ErrExcelInvalid, [&] { Load(WorkbookAt({{u"A", PastTheStream}, {u"B", 1}}, {first, second})); });
  auto byOffset = Load(WorkbookAt({{u"A", 0}, {u"B", 1}}, {first, second}));
  ASSERT_EQ(byOffset->Sheets().Get_Count(), 2);
  EXPECT_EQ(Value(*byOffset, 1, 0, 0).AsNumber(), 2);
}

TEST(WorkbookWalk, DamagedStreams) {
  struct Case {
    const char* what;
    TBiffBuilder stream;
    TXlsErr error;
  };
  std::vector<Case> cases;
  {
    TBiffBuilder b;
    b.Bof(0x05, 0x0500).BoundSheet(u"A").Eof();
    cases.push_back({"BIFF5 BOF in the BIFF8 path", b, TXlsErr::ErrInvalidVersion});
  }
  {
    TBiffBuilder b = Globals({u"A"});
    b.Bof(0x10, 0x0500).Eof();
    cases.push_back({"BIFF5 sheet BOF", b, TXlsErr::ErrInvalidVersion});
  }
  {
    TBiffBuilder b;
    b.Bof(0x05).BoundSheet(u"Prices").BoundSheet(u"PRICES").Eof();
    cases.push_back({"duplicate sheet name", b, TXlsErr::ErrDuplicatedSheetName});
  }
  {
    TBiffBuilder b = Globals({u"A", u"B", u"C"});
    b.Bof(0x10).Number(0, 0, 1).Eof();
    cases.push_back({"stream ends before the directory's sheets", b, TXlsErr::ErrExcelInvalid});
  }
  {
    TBiffBuilder b = Globals({u"A"});
    b.Bof(0x10).Rec(0x0203, {0, 0, 0}).Eof();
    cases.push_back({"short cell body", b, TXlsErr::ErrExcelInvalid});
  }
  {
    TBiffBuilder b = Globals({u"A"});
    b.Raw({0x09, 0x08, 0xFF, 0xFF});
    cases.push_back({"header larger than any record", b, TXlsErr::ErrExcelInvalid});
  }
  {
    TBiffBuilder b;
    b.Bof(0x05).BoundSheet(u"A").Number(0, 0, 1).Eof();
    cases.push_back({"cell record in the globals", b, TXlsErr::ErrExcelInvalid});
  }
  for (auto& c : cases) ExpectXlsErr(c.error, [&] { Load(c.stream); }, c.what);
}

TEST(WorkbookWalk, TruncatedSheetStillClosesAndGlobalsAloneHaveNoSheets) {
  // The last sheet loses its EOF: the loader's made-up EOF closes it.
  TBiffBuilder b = Globals({u"A"});
  b.Bof(0x10).Number(4, 0, 9);
  auto wb = Load(b);
  ASSERT_EQ(wb->Sheets().Get_Count(), 1);
  EXPECT_EQ(Value(*wb, 0, 4, 0).AsNumber(), 9);

  TBiffBuilder globalsOnly;
  globalsOnly.Bof(0x05).Eof();
  EXPECT_EQ(Load(globalsOnly)->Sheets().Get_Count(), 0);
}

TEST(Globals, CompletedAfterLoading) {
  auto wb = Load(Globals({u"Data"}).Bof(0x10).Eof());
  auto& g = wb->Globals();
  ASSERT_EQ(g.Window1Count(), 1);  // no WINDOW1 in the file: the default window
  EXPECT_EQ(g.GetWindow1(0).Get_dxWin(), 20985);
  EXPECT_EQ(g.GetWindow1(0).Get_dyWin(), 12615);
  EXPECT_EQ(g.GetWindow1(0).Get_Options(), 0x38);
  EXPECT_EQ(g.GetWindow1(0).Get_TabRatio(), 600);
  EXPECT_EQ(g.GetActiveSheet(0), 0);
  EXPECT_NE(g.FEOF(), nullptr);
  EXPECT_NE(g.FBOF(), nullptr);
  EXPECT_EQ(g.GetSheetName(0), u"Data");
  EXPECT_EQ(wb->Sheets()[0].Window.size(), 1u);
  int32_t index = -1;
  EXPECT_TRUE(wb->FindSheet(u"DATA", index));
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(wb->FindSheet(u"Other", index));
}

TEST(Globals, EmptyGlobalsAreCompletedAndTheDefaultFontIsSafe) {
  TWorkbookGlobals g;
  g.EnsureRequiredRecords(true);
  EXPECT_EQ(g.CellXF().Get_Count(), 1);
  EXPECT_GE(g.StyleXF().Get_Count(), 1);
  EXPECT_GE(g.Styles().GetStyle(u"Normal"), 0);
  ASSERT_GE(g.Fonts().Get_Count(), 1);
  EXPECT_EQ(g.GetDefaultFont().Name(), g.Fonts().GetFont(0).Name());
  EXPECT_EQ(g.FBOF()->Get_BOFType(), 0x0005);
  EXPECT_EQ(g.Window1Count(), 1);
  // A style XF naming a font the list does not hold reads font 0.
  const int32_t normal = g.Styles().GetStyle(u"Normal");
  for (int32_t badFont : {4, 99, -3}) {
    g.StyleXF().InvalidateCache(normal, [&](TXFRecord& r) { r.FFontIndex = badFont; });
    EXPECT_EQ(g.GetDefaultFont().Name(), g.Fonts().GetFont(0).Name()) << badFont;
  }
  // Cell formats outside the list read XF 0.
  EXPECT_EQ(g.GetCellFormat(1000).Font.Name(), g.GetCellFormat(0).Font.Name());
}

TEST(Globals, WindowsDateSystemAndTabIds) {
  TBiffBuilder b;
  b.Bof(0x05).Window1(2).Window1(0).Rec(0x0022, {1, 0}).BoundSheet(u"A").BoundSheet(u"B").BoundSheet(u"C");
  b.Rec(0x013D, {3, 0, 1, 0, 2, 0}).Eof();
  for (int i = 0; i < 3; ++i) b.Bof(0x10).Eof();
  auto wb = Load(b);
  auto& g = wb->Globals();
  ASSERT_EQ(g.Window1Count(), 2);
  EXPECT_EQ(wb->GetActiveSheet(0), 2);
  EXPECT_TRUE(g.Dates1904);
  EXPECT_EQ(g.BoundSheets().GetTabId(0), 3u);
  // Every sheet gets a window per workbook window.
  EXPECT_EQ(wb->Sheets()[1].Window.size(), 2u);
  wb->SetActiveSheet(0, 1);
  EXPECT_EQ(wb->GetActiveSheet(0), 1);
  EXPECT_TRUE(wb->Sheets()[1].Window[0].Selected);
  EXPECT_FALSE(wb->Sheets()[2].Window[0].Selected);
  // Walking the sheets one by one leaves just the last one selected in that window; the
  // other window keeps its own selection.
  wb->SetActiveSheet(1, 0);
  for (int32_t s : {2, 0, 1, 2}) wb->SetActiveSheet(0, s);
  for (int32_t s = 0; s < 3; ++s) {
    EXPECT_EQ(wb->Sheets()[s].Window[0].Selected, s == 2) << s;
    EXPECT_EQ(wb->Sheets()[s].Window[1].Selected, s == 0) << s;
  }
  EXPECT_THROW(g.GetActiveSheet(2), EXlrException);
}

TEST(Dispatcher, FormulaCompanions) {
  // FORMULA then STRING: the string is the cached result.
  TBiffBuilder b = Globals({u"S"});
  b.Bof(0x10).FormulaStringResult(0, 0).String(u"result").Number(1, 0, 2).Eof();
  auto wb = Load(b);
  TCellValue v = Value(*wb, 0, 0, 0);
  ASSERT_TRUE(v.IsFormula());
  EXPECT_EQ(v.AsFormula().FormulaResult().FString, u"result");

  struct Case {
    const char* what;
    TBiffBuilder stream;
  };
  std::vector<Case> invalid;
  invalid.push_back({"STRING first in a sheet", Globals({u"S"}).Bof(0x10).String(u"x").Eof()});
  // The formula was replaced by a number: the STRING has nothing to pair with.
  invalid.push_back(
      {"formula replaced before its STRING", Globals({u"S"}).Bof(0x10).FormulaStringResult(0, 0).Number(0, 0, 1).String(u"x").Eof()});
  // A formula of another sheet never pairs.
  invalid.push_back({"STRING after another sheet's formula",
                     Globals({u"S", u"T"}).Bof(0x10).FormulaStringResult(0, 0).Eof().Bof(0x10).String(u"x").Eof()});
  invalid.push_back({"ARRAY without formula", Globals({u"S"}).Bof(0x10).Rec(0x0221, TBytes(14, 0)).Eof()});
  invalid.push_back({"SHRFMLA after a formula that is no shared member",
                     Globals({u"S"}).Bof(0x10).FormulaNumber(0, 0, 1).Rec(0x04BC, TBytes(10, 0)).Eof()});
  for (auto& c : invalid) ExpectXlsErr(TXlsErr::ErrExcelInvalid, [&] { Load(c.stream); }, c.what);

  // A shared-formula member (one tExp token) takes the SHRFMLA that follows it; an ARRAY
  // right after its formula is attached before the formula is filed.
  TBiffBuilder shared = Globals({u"S"});
  shared.Bof(0x10).FormulaNumber(0, 0, 7, {0x01, 0, 0, 0, 0}).Rec(0x04BC, TBytes(10, 0));
  shared.FormulaNumber(2, 0, 8, {0x01, 2, 0, 0, 0}).Rec(0x0221, Le16(2) + Le16(3) + TBytes{0, 0} + TBytes(8, 0)).Eof();
  auto ws = Load(shared);
  EXPECT_EQ(Value(*ws, 0, 0, 0).AsFormula().FormulaResult().FNumber, 7);
  EXPECT_EQ(Value(*ws, 0, 2, 0).AsFormula().FormulaResult().FNumber, 8);
}

TEST(Dispatcher, EmbeddedChartIsSkippedAndTheSheetGoesOn) {
  TBiffBuilder b = Globals({u"S"});
  b.Bof(0x10).Number(0, 0, 1).FormulaStringResult(1, 0);
  b.Bof(0x20).Rec(0x1001, {0, 0}).Bof(0x20).Number(0, 0, 99).Eof().Label(0, 1, u"chart").Eof();  // nested pair
  b.String(u"after").Number(5, 2, 3).Label(6, 0, u"tail").Eof();
  auto wb = Load(b);
  ASSERT_EQ(wb->Sheets().Get_Count(), 1);
  EXPECT_EQ(Value(*wb, 0, 0, 0).AsNumber(), 1);
  EXPECT_EQ(Value(*wb, 0, 5, 2).AsNumber(), 3);
  EXPECT_EQ(Value(*wb, 0, 6, 0).AsString().Value(), u"tail");
  EXPECT_TRUE(Value(*wb, 0, 0, 1).IsEmpty());  // the chart's own cells stay out
  // The chart left the sheet's last formula alone.
  EXPECT_EQ(Value(*wb, 0, 1, 0).AsFormula().FormulaResult().FString, u"after");
}

TEST(Dispatcher, OpaqueRecordsKeepTheStreamInStep) {
  // Drawings, objects, notes, hyperlinks with their tooltip: kept opaque; the cells after them load.
  TBiffBuilder b = Globals({u"S"});
  b.Bof(0x10).Rec(0x00EC, TBytes(30, 1)).Rec(0x005D, TBytes(26, 2)).Rec(0x01B6, TBytes(18, 0));
  b.Rec(0x001C, TBytes(12, 0)).Rec(0x01B8, TBytes(32, 0)).Rec(0x0800, TBytes(12, 0)).Number(9, 9, 1).Eof();
  auto wb = Load(b);
  EXPECT_EQ(Value(*wb, 0, 9, 9).AsNumber(), 1);
  EXPECT_EQ(wb->Sheets()[0].FutureRecords().Get_Count(), 6);
  // A tooltip that follows no hyperlink is a damaged stream.
  TBiffBuilder stray = Globals({u"S"});
  stray.Bof(0x10).Number(0, 0, 1).Rec(0x0800, TBytes(12, 0)).Eof();
  ExpectXlsErr(TXlsErr::ErrExcelInvalid, [&] { Load(stray); });
}

TEST(Dispatcher, LabelsGoThroughTheStringTable) {
  TBiffBuilder b = Globals({u"S"});
  b.Bof(0x10).Label(0, 0, u"Same").Label(1, 0, u"Same").Label(2, 0, u"Other").Blank(3, 0).Eof();
  auto wb = Load(b);
  EXPECT_EQ(Value(*wb, 0, 1, 0).AsString().Value(), u"Same");
  EXPECT_EQ(wb->Globals().SST().Get_Count(), 2);
  EXPECT_TRUE(Value(*wb, 0, 3, 0).IsEmpty());
  EXPECT_EQ(wb->Sheets()[0].Cells().Get_Count(), 4);
}

TEST(Workbook, ProtectionLearnsThePasswordThatOpened) {
  struct TEngine : TEncryptionEngine {
    bool CheckHash(const std::u16string& p) override { return p == u"pw"; }
    void Decode(std::span<const uint8_t> data, size_t, int64_t, size_t, size_t, std::vector<uint8_t>& out) override {
      out.assign(data.begin(), data.end());
    }
  };
  TProtection protection;
  protection.OnPassword = [](TOnPasswordEventArgs& a) { a.Password = u"pw"; };
  TBiffBuilder b;
  b.Bof(0x05).Rec(0x002F, {1, 0, 1, 0, 1, 0}).BoundSheet(u"A").Eof().Bof(0x10).Eof();
  auto wb = Load(b, &protection, [](const TFilePassRecord&, const std::u16string&) { return std::make_unique<TEngine>(); });
  EXPECT_EQ(protection.Get_OpenPassword(), u"pw");
}

namespace {

// A package loader that builds the workbook from values, in the package order.
class TFakePackageLoader : public TBaseXlsxRecordLoader {
public:
  std::vector<std::u16string> SheetNames;
  std::vector<std::u16string> Calls;
  void ReadWorkbook(TWorkbookGlobals& globals, bool& isMacroEnabled) override {
    Calls.push_back(u"workbook");
    isMacroEnabled = true;
    uint32_t tab = 1;
    for (const auto& n : SheetNames)
      globals.AddBoundSheetFromFile(tab++, std::make_unique<TBoundSheetRecord>(0, u"rId" + n, n));
    globals.Dates1904 = true;
  }
  void ReadStyles(TWorkbookGlobals&) override { Calls.push_back(u"styles"); }
  void ReadSST() override { Calls.push_back(u"sst"); }
  void ReadSheet(const std::u16string& relationshipId, TSheetList& sheets, TWorkbookGlobals& globals) override {
    Calls.push_back(relationshipId);
    auto sheet = std::make_unique<TWorkSheet>(globals);
    sheet->InitXlsx();
    sheet->SetDefaultRowHeight(300, 0);
    sheet->Cells().AddRecord(std::make_unique<TNumberRecord>(42.0), 0, 0, 0);
    sheets.Add(std::move(sheet));
  }
};

}  // namespace

TEST(Workbook, PackageOrderAndCompletion) {
  TWorkbook wb;
  TFakePackageLoader loader;
  loader.SheetNames = {u"A", u"B"};
  bool macros = false;
  wb.LoadFromStream(loader, nullptr, macros);
  EXPECT_TRUE(macros);
  EXPECT_EQ(loader.Calls, (std::vector<std::u16string>{u"workbook", u"styles", u"sst", u"rIdA", u"rIdB"}));
  ASSERT_EQ(wb.Sheets().Get_Count(), 2);
  EXPECT_EQ(wb.Sheets()[1].Get_DefRowHeight(), 300);
  EXPECT_EQ(Value(wb, 1, 0, 0).AsNumber(), 42);
  EXPECT_EQ(wb.Globals().FBOF()->BiffFileFormat(), TExcelFileFormat::v2007);
  EXPECT_EQ(wb.Globals().Window1Count(), 1);
  EXPECT_TRUE(wb.GlobalsLoaded);

  TWorkbook empty;
  TFakePackageLoader none;
  ExpectXlsErr(TXlsErr::ErrExcelInvalid, [&] { empty.LoadFromStream(none, nullptr, macros); });
}

TEST(Sheet, ColumnDefaultsOfOlderFiles) {
  TWorkbookGlobals globals;
  TWorkSheet sheet(globals);
  sheet.Cells().AddRecord(std::make_unique<TNumberRecord>(1.0), 4, 2, 0);
  sheet.SetColFormat(2, 5, true);
  ASSERT_NE(sheet.Columns().ColumnAtCol(2), nullptr);
  EXPECT_EQ(sheet.Columns().ColumnAtCol(2)->XF, 5);
  EXPECT_EQ(sheet.Cells().GetXFFormat(4, 2, -1), 5);
  sheet.SetColFormat(3, -1, false);  // no format, no column entry
  EXPECT_EQ(sheet.Columns().ColumnAtCol(3), nullptr);
  sheet.SetColFormat(2, -1, false);  // a negative XF counts as 0
  EXPECT_EQ(sheet.Columns().ColumnAtCol(2)->XF, 0);
  EXPECT_EQ(sheet.Get_DefRowHeight(), 255);
  EXPECT_EQ(sheet.Get_SheetType(), TSheetType::Worksheet);
  sheet.SheetGlobals().Dialog = true;
  EXPECT_EQ(sheet.Get_SheetType(), TSheetType::Dialog);
}
