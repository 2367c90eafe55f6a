/*
 * Checks how sheet directory records are read and kept: sheet name rules, the name index of a
 * sheet list, TABID lists, and the WINDOW1, BOF, DEFAULTROWHEIGHT and DIMENSIONS records. Record
 * bodies are built by hand or with the BiffBuilder helpers, and the BOF body is taken from a built
 * stream without its 4-byte header. Lists are filled through AddFromFile, which also raises
 * duplicate-name and sheet-count errors. Each expected error is checked through ExpectXlsErr,
 * which runs a lambda and matches the error code.
 */
#include <gtest/gtest.h>

#include "BiffBuilder.h"
#include "xlr/ExpectXlsErr.h"
#include "xlr/model/BOFRecord.h"
#include "xlr/model/BoundSheet.h"
#include "xlr/model/Window1Record.h"

using namespace xlr;
using namespace xlr::test;

namespace {

// Flags and offset are 0, so only the name matters to the lists below.
std::unique_ptr<TBoundSheetRecord> Sheet(const std::u16string& name) {
  return std::make_unique<TBoundSheetRecord>(0, name, 0);
}

}  // namespace

TEST(SheetDirectory, MakeValidSheetName) {
  struct Case {
    std::u16string in, out;
  } cases[] = {
      {u"a/b", u"a_b"},
      {u"a:b", u"a.b"},
      {u"x\\y?z[1]*", u"x_y_z_1__"},
      {u"'quoted'", u"_quoted_"},
      {u"'", u"_"},
      {u"", u" "},
      {std::u16string(40, u'n'), std::u16string(31, u'n')},
      {u"Prices 2024", u"Prices 2024"},
  };
  for (const auto& c : cases) EXPECT_EQ(TSheetNameList::MakeValidSheetName(c.in), c.out);
}

// On a clash the second add must throw and leave one sheet. Otherwise the second name must get
// index 1.
TEST(SheetDirectory, NamesAreUniqueIgnoringCase) {
  struct Case {
    std::u16string first, second;
    bool clash;
  } cases[] = {
      {u"Sheet1", u"SHEET1", true},
      {u"Prezzi", u"prezzi", true},
      {u"\u00C9t\u00E9", u"\u00E9T\u00C9", true},  // accented letters fold too
      {u"Sheet1", u"Sheet2", false},
  };
  for (const auto& c : cases) {
    TBoundSheetList list;
    list.AddFromFile(Sheet(c.first));
    if (c.clash) {
      ExpectXlsErr(TXlsErr::ErrDuplicatedSheetName, [&] { list.AddFromFile(Sheet(c.second)); });
      EXPECT_EQ(list.Get_Count(), 1);
    } else {
      list.AddFromFile(Sheet(c.second));
      EXPECT_EQ(list.SheetNames().Get_Item(c.second), 1);
    }
  }
}

// Names "S0" to "S65534" are distinct ASCII, widened one char at a time. The next add must fail
// with the count at 65535.
TEST(SheetDirectory, SheetNumbersStayWithinSixteenBits) {
  TBoundSheetList list;
  for (int32_t i = 0; i < TBoundSheetList::MaxSheetCount; ++i) {
    const std::string name = "S" + std::to_string(i);
    list.AddFromFile(Sheet(std::u16string(name.begin(), name.end())));
  }
  ExpectXlsErr(TXlsErr::ErrTooManySheets, [&] { list.AddFromFile(Sheet(u"one more")); });
  EXPECT_EQ(list.Get_Count(), 65535);
}

// Get_Item gives -1 for an unknown name, while GetSheet throws the core exception ErrInvalidSheet.
TEST(SheetDirectory, NameIndexLookupAndRename) {
  TBoundSheetList list;
  list.AddFromFile(Sheet(u"Data"));
  list.AddFromFile(Sheet(u"Rules"));
  auto& names = list.SheetNames();
  EXPECT_EQ(names.Get_Item(u"RULES"), 1);
  EXPECT_EQ(names.Get_Item(u"nothing"), -1);
  try {
    names.GetSheet(u"nothing");
    FAIL();
  } catch (const EXlrCoreException& e) {
    EXPECT_EQ(e.ErrorCode(), TXlrErr::ErrInvalidSheet);
  }
  // "rules" differs from "Rules" only in case, so the rename clashes with the other sheet.
  ExpectXlsErr(TXlsErr::ErrDuplicatedSheetName, [&] { names.Rename(u"Data", u"rules"); });
  // Renaming to the sheet's own name in another case is allowed.
  names.Rename(u"Data", u"DATA");  // same sheet, other case
  EXPECT_EQ(names.GetSheet(u"data"), 0);
  names.Rename(u"Data", u"Catalogue");
  EXPECT_EQ(names.Get_Item(u"Data"), -1);
  EXPECT_EQ(names.GetSheet(u"catalogue"), 0);
}

// 0x0003 reads as Visible and 0x0201 as Hidden, so only bits 0-1 pick the state and the high byte
// is ignored. Flags 3 and 0x0201 both yield the name "s3", and Add takes both.
TEST(SheetDirectory, VisibilityUsesTheLowTwoBits) {
  TBoundSheetRecordList list;
  for (uint16_t flags : {0x0000, 0x0001, 0x0002, 0x0003, 0x0201})
    list.Add(std::make_unique<TBoundSheetRecord>(flags, u"s" + std::u16string(1, char16_t(u'0' + flags % 10)), 0));
  const TXlsSheetVisible expected[] = {TXlsSheetVisible::Visible, TXlsSheetVisible::Hidden, TXlsSheetVisible::VeryHidden,
                                       TXlsSheetVisible::Visible, TXlsSheetVisible::Hidden};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(list.GetSheetVisible(i), expected[i]);
  list.SetSheetVisible(4, TXlsSheetVisible::VeryHidden);
  // 0x0201 with VeryHidden (2) set gives 0x0202: only the low bits change.
  EXPECT_EQ(list[4].OptionFlags, 0x0202);  // the kind byte stays
  ExpectXlsErr(TXlsErr::ErrInvalidSheetNo, [&] { list.GetSheetVisible(5); });
}

// Body layout: 32-bit offset, two flag bytes, a 1-byte count, then a byte that picks 16-bit (1) or
// 8-bit (0) characters.
TEST(SheetDirectory, BoundSheetFromBiff8Body) {
  const TBytes body = Le32(0x1234) + TBytes{1, 2} + XlString(u"\u20ACuro", 1);
  TBoundSheetRecord r(body);
  EXPECT_EQ(r.GetOffset(), 0x1234);
  EXPECT_EQ(r.OptionFlags1(), 1);
  EXPECT_EQ(r.OptionFlags2(), 2);
  EXPECT_EQ(r.FSheetName, u"\u20ACuro");
  const TBytes narrow = Le32(0) + TBytes{0, 0, 3, 0, 'A', 'b', 'c'};
  EXPECT_EQ(TBoundSheetRecord(narrow).FSheetName, u"Abc");
  // A name longer than the body is a damaged record.
  const TBytes cut = Le32(0) + TBytes{0, 0, 9, 0, 'A'};
  ExpectXlsErr(TXlsErr::ErrExcelInvalid, [&] { TBoundSheetRecord{cut}; });
}

// Each id is a 16-bit little-endian word, and MaxTabId is the largest one seen. For example,
// {1,0,3,0,2,0} gives ids 1, 3, 2 and a maximum of 3.
TEST(SheetDirectory, TabIds) {
  struct Case {
    const char* what;
    TBytes body;
    std::vector<uint32_t> tabs;
    uint32_t maxTab;
  } cases[] = {
      {"ids", {1, 0, 3, 0, 2, 0}, {1, 3, 2}, 3},
      {"a zero id empties the list", {1, 0, 2, 0, 0, 0, 3, 0}, {}, 0},
      {"odd length: the last byte is no id", {5, 0, 7}, {5}, 5},
      {"empty", {}, {}, 0},
  };
  for (const auto& c : cases) {
    TBoundSheetList list;
    list.AddTabIdFromFile(c.body);
    EXPECT_EQ(list.TabList(), c.tabs) << c.what;
    EXPECT_EQ(list.MaxTabId, c.maxTab) << c.what;
  }
  TBoundSheetList list;
  list.AddFromFile(Sheet(u"a"));
  list.AddFromFile(Sheet(u"b"));
  list.AddTabIdFromFile(TBytes{7, 0});
  // With two sheets, a one-id list is ignored and sheet 1 keeps id 2. A two-id list then replaces
  // it, so the id becomes 9.
  EXPECT_EQ(list.GetTabId(1), 2u);  // tab list of the wrong length is dropped
  list.AddTabIdFromFile(TBytes{7, 0, 9, 0});
  EXPECT_EQ(list.GetTabId(1), 9u);
}

TEST(Window1, DefaultsAndShortBodies) {
  auto w = TWindow1Record::CreateDefault();
  EXPECT_EQ(w->Get_xWin(), 0);
  EXPECT_EQ(w->Get_dxWin(), 20985);
  EXPECT_EQ(w->Get_dyWin(), 12615);
  EXPECT_EQ(w->Get_Options(), 0x0038);
  EXPECT_EQ(w->Get_ActiveSheet(), 0);
  EXPECT_EQ(w->Get_TabsSelected(), 1);
  EXPECT_EQ(w->Get_TabRatio(), 600);
  w->Set_FirstSheetVisible(3);
  w->Set_TabsSelected(4);
  w->Set_ActiveSheet(2);
  // After Set_ActiveSheet(2), the first visible sheet reads 0 and one tab is selected, whatever
  // was set before.
  EXPECT_EQ(w->Get_FirstSheetVisible(), 0);
  EXPECT_EQ(w->Get_TabsSelected(), 1);

  // Width and height fields of 0 read back as 1.
  TWindow1Record zeroSize(0x3D, TBytes(18, 0));
  EXPECT_EQ(zeroSize.Get_dxWin(), 1);
  EXPECT_EQ(zeroSize.Get_dyWin(), 1);
  // Eleven bytes reach the options word at 8-9 but not the active sheet at 10-11, so reads and
  // writes past the body fail.
  TWindow1Record shortRec(0x3D, TBytes(11, 0));
  EXPECT_EQ(shortRec.Get_Options(), 0);
  ExpectXlsErr(TXlsErr::ErrExcelInvalid, [&] { shortRec.Get_ActiveSheet(); });
  ExpectXlsErr(TXlsErr::ErrExcelInvalid, [&] { shortRec.Set_TabRatio(1); });
}

TEST(BofRecord, VersionTypeAndFileFormat) {
  TBiffBuilder b;
  b.Bof(0x10);
  const TBytes body(b.Bytes().begin() + 4, b.Bytes().end());
  EXPECT_EQ(TBOFRecord(0x809, body).Get_BOFType(), 0x10);
  TBytes biff5 = body;
  // Byte 1 is the high byte of version 0x0600, so the version becomes 0x0500, which is refused.
  biff5[1] = 0x05;
  ExpectXlsErr(TXlsErr::ErrInvalidVersion, [&] { TBOFRecord(0x809, biff5); });
  ExpectXlsErr(TXlsErr::ErrExcelInvalid, [&] { TBOFRecord(0x809, TBytes{0x00}); });
  // Three bytes build a record, but the type word at bytes 2-3 cannot be read.
  ExpectXlsErr(TXlsErr::ErrExcelInvalid, [&] { TBOFRecord(0x809, TBytes{0x00, 0x06, 0x10}).Get_BOFType(); });

  struct Case {
    uint8_t lastSaved;
    uint16_t build;
    TExcelFileFormat expected;
  } cases[] = {
      {0, 0, TExcelFileFormat::v2003}, {3, 0, TExcelFileFormat::v2003},      {4, 0, TExcelFileFormat::v2007},
      {5, 0, TExcelFileFormat::v2021}, {6, 0, TExcelFileFormat::v2010},      {7, 0, TExcelFileFormat::v2013},
      {8, 16729, TExcelFileFormat::v2016}, {8, 16730, TExcelFileFormat::v2021}, {200, 0, TExcelFileFormat::v2021},
  };
  // Byte 13 and the build word at bytes 4-5 choose the format. Values 0-3 give v2003, 8 with build
  // 16729 gives v2016, and 8 with build 16730 or any value of 200 gives v2021.
  for (const auto& c : cases) {
    TBytes v = body;
    v[13] = c.lastSaved;
    v[4] = static_cast<uint8_t>(c.build);
    v[5] = static_cast<uint8_t>(c.build >> 8);
    EXPECT_EQ(TBOFRecord(0x809, v).BiffFileFormat(), c.expected) << int(c.lastSaved) << " " << c.build;
  }
  EXPECT_EQ(TBOFRecord::CreateEmptyWorkbook(4, -1)->BiffFileFormat(), TExcelFileFormat::v2007);
  EXPECT_EQ(TBOFRecord::CreateEmptyWorkbook(4, -1)->Get_BOFType(), 0x0005);
  EXPECT_EQ(TBOFRecord::CreateEmptyWorksheet(TSheetType::Macro)->Get_BOFType(), 0x0040);
  EXPECT_EQ(TBOFRecord::CreateEmptyWorksheet(TSheetType::Dialog)->Get_BOFType(), 0x0010);
  EXPECT_EQ(TBOFRecord::CreateFromBiff5(TBytes{0, 5, 0x20, 0})->Get_BOFType(), 0x0020);
  EXPECT_EQ(TBOFRecord::CreateFromBiff5(TBytes{0, 5, 0x05, 0})->BiffFileFormat(), TExcelFileFormat::v2007);
  // Build 16000 with 6 gives v2016.
  auto newer = TBOFRecord::CreateEmptyWorkbook(6, 16000);
  EXPECT_EQ(newer->BiffFileFormat(), TExcelFileFormat::v2016);
  EXPECT_EQ(newer->Data[10], 2);
}

// Height is clamped to 0..8190, so 9000 reads 8190 and -5 reads 0. A 2-byte body cannot hold the
// height.
TEST(SheetRecords, DefaultRowHeightAndDimensions) {
  TDefaultRowHeightRecord r;
  EXPECT_EQ(r.Get_Height(), 255);
  EXPECT_EQ(r.Get_Flags(), 0);
  r.Set_Height(9000);
  EXPECT_EQ(r.Get_Height(), 8190);
  r.Set_Height(-5);
  EXPECT_EQ(r.Get_Height(), 0);
  ExpectXlsErr(TXlsErr::ErrExcelInvalid, [] { TDefaultRowHeightRecord(0x225, TBytes{1, 0}).Get_Height(); });
  // Two 32-bit row words come before the 16-bit columns. A 9-byte body ends inside the
  // first-column word at bytes 8-9.
  TDimensionsRecord d(0x200, Le32(0) + Le32(101) + Le16(0) + Le16(3) + Le16(0));
  EXPECT_EQ(d.LastRow(), 101u);
  EXPECT_EQ(d.LastCol(), 3);
  ExpectXlsErr(TXlsErr::ErrExcelInvalid, [] { TDimensionsRecord(0x200, TBytes(9, 0)).FirstCol(); });
}
