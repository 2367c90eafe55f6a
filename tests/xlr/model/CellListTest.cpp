#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "BiffBodyBuilder.h"
#include "xlr/model/BoolErrRecord.h"
#include "xlr/core/LargeBlock.h"
#include "xlr/model/CellList.h"
#include "xlr/model/CellValue.h"
#include "xlr/model/FormulaRecord.h"
#include "xlr/model/LabelRecord.h"
#include "xlr/model/NumberRecord.h"
#include "xlr/model/RKRecord.h"
#include "xlr/model/RowRecord.h"
#include "xlr/model/RowValues.h"
#include "xlr/model/SST.h"

using namespace xlr;
using xlr::test::TBody;

namespace {

struct CellListTest : ::testing::Test {
  TCellList cells{nullptr, nullptr, nullptr, false};
  TCellValue Value(int32_t row, int32_t col, int32_t* xfOut = nullptr) {
    TCellValue v;
    int32_t xf;
    cells.GetValue(row, col, -1, v, xf, TWState{});
    if (xfOut) *xfOut = xf;
    return v;
  }
  std::unique_ptr<TFormulaRecord> Formula(double cached) {
    return std::make_unique<TFormulaRecord>(0, 0, TSingleFormulaValue::Number(cached), 0, TFormulaTokens{{}, 0, u"A1+1"});
  }
};

TEST_F(CellListTest, LaterCellReplacesEarlierAndValueOnlyKeepsTheFormula) {
  struct Case {
    const char* name;
    bool valueOnly;
    bool expectFormula;
    double expected;
    int32_t expectedXf;
  };
  for (Case c : {Case{"replace", false, false, 7, 5}, Case{"valueOnly", true, true, 7, 5}}) {
    SCOPED_TRACE(c.name);
    cells.Clear();
    cells.AddRecord(Formula(1), 2, 3, 4);
    cells.AddRecord(std::make_unique<TNumberRecord>(7.0), 2, 3, 5, c.valueOnly);
    int32_t xf;
    TCellValue v = Value(2, 3, &xf);
    EXPECT_EQ(xf, c.expectedXf);
    ASSERT_EQ(v.IsFormula(), c.expectFormula);
    if (c.expectFormula) {
      EXPECT_EQ(v.AsFormula().Text(), u"=A1+1");
      EXPECT_EQ(v.AsFormula().FormulaResult(), TSingleFormulaValue::Number(7));
    } else {
      EXPECT_EQ(v.AsNumber(), c.expected);
    }
    EXPECT_EQ(cells.Cells(2).size(), 1u);
  }
}

TEST_F(CellListTest, ValueOnlyWithAStringOrRKOverAFormula) {
  cells.AddRecord(Formula(1), 0, 0, 0);
  cells.AddRecord(std::make_unique<TxLabelRecord>(u"abc"), 0, 0, 0, true);
  EXPECT_EQ(Value(0, 0).AsFormula().FormulaResult(), TSingleFormulaValue::String(u"abc"));
  cells.AddRecord(std::make_unique<TRKRecord>(2.5), 0, 0, 0, true);
  EXPECT_EQ(Value(0, 0).AsFormula().FormulaResult(), TSingleFormulaValue::Number(2.5));
}

TEST_F(CellListTest, RKCellsAreInlineNumbers) {
  cells.AddRK(0, 1, 3, 0x3FF00000);  // 1.0 in the 30 high bits of a double
  cells.AddRK(0, 2, 3, 0x00000006);  // integer 1
  EXPECT_EQ(cells.Pool().Get_Count(), 0u);
  EXPECT_EQ(Value(0, 1).AsNumber(), 1.0);
  EXPECT_EQ(Value(0, 2).AsNumber(), 1.0);
  EXPECT_TRUE(cells.Cells(0)[0].IsRK());
  // Numbers without an RK form keep no record object either, and their storage is reused.
  cells.AddNumber(1, 0, 0, 19.99);
  cells.AddNumber(1, 1, 0, 0.1);
  cells.AddNumber(1, 0, 0, 2.0);
  cells.AddNumber(1, 2, 0, 3.14159);
  EXPECT_EQ(cells.Pool().Get_Count(), 0u);
  EXPECT_EQ(cells.Get_AsCell(cells.Cells(1)[1]), nullptr);
  EXPECT_EQ(Value(1, 0).AsNumber(), 2.0);
  EXPECT_EQ(Value(1, 1).AsNumber(), 0.1);
  EXPECT_EQ(Value(1, 2).AsNumber(), 3.14159);
}

TEST_F(CellListTest, MissingRowsAndCellsAreEmptyWithXfMinusOne) {
  cells.AddBlank(3, 2, 9);
  int32_t xf = 0;
  for (auto [row, col] : {std::pair{100, 0}, std::pair{3, 5}, std::pair{0, 0}, std::pair{1048575, 16383}}) {
    EXPECT_TRUE(Value(row, col, &xf).IsEmpty());
    EXPECT_EQ(xf, -1);
  }
  EXPECT_TRUE(Value(3, 2, &xf).IsEmpty());  // a blank cell is empty but keeps its XF
  EXPECT_EQ(xf, 9);
  EXPECT_EQ(cells.GetXFFormat(3, 2, -1), 9);
  EXPECT_EQ(cells.GetXFFormat(3, 1, -1), -1);
}

TEST_F(CellListTest, RowAndColumnErrors) {
  struct Case {
    int32_t row, col, colIndex;
    TXlsErr code;
    std::u16string text;
  };
  cells.AddBlank(0, 0, 0);
  for (const Case& c : {Case{-1, 0, -1, TXlsErr::ErrInvalidRow, u"Invalid Row (-1)"},
                        Case{1048576, 0, -1, TXlsErr::ErrInvalidRow, u"Invalid Row (1048576)"},
                        Case{-1, -5, -1, TXlsErr::ErrInvalidRow, u"Invalid Row (-1)"},  // the row is checked first
                        Case{0, 16384, -1, TXlsErr::ErrInvalidCol, u"Invalid Column (16384)"},
                        Case{0, -1, -1, TXlsErr::ErrInvalidCol, u"Invalid Column (-1)"},
                        Case{0, 7, 1, TXlsErr::ErrInvalidCol, u"Invalid Column (7)"}}) {
    TCellValue v;
    int32_t xf;
    try {
      cells.GetValue(c.row, c.col, c.colIndex, v, xf, TWState{});
      ADD_FAILURE() << "no error for " << c.row << "," << c.col;
    } catch (const EXlrXlsAdapterException& e) {
      EXPECT_EQ(e.ErrorCode(), c.code);
      EXPECT_EQ(e.Message(), c.text);
    }
  }
  // A missing row with an index into its cells is merely missing.
  TCellValue v;
  int32_t xf;
  cells.GetValue(5, 0, 0, v, xf, TWState{});
  EXPECT_EQ(xf, -1);
}

TEST_F(CellListTest, CellsOutsideTheSheetAreRejectedWithoutGrowing) {
  for (auto [row, col] : {std::pair{-1, 0}, std::pair{1048576, 0}, std::pair{0, 16384}, std::pair{0, -1}}) {
    try {
      cells.AddRecord(std::make_unique<TNumberRecord>(1.0), row, col, 0);
      ADD_FAILURE();
    } catch (const EXlrXlsAdapterException& e) {
      EXPECT_EQ(e.ErrorCode(), TXlsErr::ErrExcelInvalid);
    }
    EXPECT_THROW(cells.AddRK(row, col, 0, 2), EXlrXlsAdapterException);
    EXPECT_THROW(cells.AddRowRecord(row < 0 || row > 1048575 ? row : -1, std::make_unique<TRowRecord>(255, true)),
                 EXlrXlsAdapterException);
  }
  EXPECT_EQ(cells.Get_Count(), 0);
  EXPECT_EQ(cells.Pool().Get_Count(), 0u);
}

TEST_F(CellListTest, FirstRowRecordWins) {
  cells.AddRowRecord(4, std::make_unique<TRowRecord>(300, false));
  cells.AddRowRecord(4, std::make_unique<TRowRecord>(500, false));
  EXPECT_EQ(cells.RowHeight(4, false), 300);
  EXPECT_EQ(cells.Get_Count(), 5);
  EXPECT_EQ(cells.RowHeight(3, false), -1);
  EXPECT_TRUE(cells.IsAutoRowHeight(3));
  EXPECT_FALSE(cells.IsAutoRowHeight(4));
  EXPECT_EQ(cells.RowOptions(4), 0x140);
}

TEST_F(CellListTest, RowRecordsFromValuesShareOnlyEqualValues) {
  const TRowValues tall{.CustomHeight = true, .Height = 400};
  TRowValues hidden = tall;
  hidden.Hidden = true;
  cells.AddRowRecord(1, tall);
  cells.AddRowRecord(2, tall);
  cells.AddRowRecord(3, hidden);
  cells.AddRowRecord(4, tall);
  cells.AddRowRecord(1, hidden);  // the first record of a row wins
  for (int32_t r : {1, 2, 3, 4}) EXPECT_EQ(cells.RowHeight(r, false), 400) << r;
  EXPECT_EQ(cells.RowOptions(1), 0x140);
  EXPECT_EQ(cells.RowOptions(3), 0x160);
  EXPECT_EQ(cells.RowOptions(4), 0x140);
  // After a clear the next row makes a record of its own again.
  cells.Clear();
  cells.AddRowRecord(2, tall);
  EXPECT_EQ(cells.RowHeight(2, false), 400);
  EXPECT_FALSE(cells.HasRow(1));
}

TEST_F(CellListTest, RowRecordsReadFromBodiesKeepTheFirstAndFailAlike) {
  // ROW bodies (row, columns, height at 6, flags at 12, XF at 14) made by the list itself.
  auto row = [](uint16_t height) { return TBody().u16(6).u16(0).u16(3).u16(height).u16(0).u16(0).u16(0x40).u16(0).b; };
  cells.AddRowRecord(6, row(350), nullptr);
  cells.AddRowRecord(6, row(500), nullptr);
  cells.AddRowRecord(6, std::make_unique<TRowRecord>(600, false));
  EXPECT_EQ(cells.RowHeight(6, false), 350);
  EXPECT_FALSE(cells.IsAutoRowHeight(6));
  // A damaged body fails whether or not the row has its record.
  const std::vector<uint8_t> cut(10, 0);
  EXPECT_THROW(cells.AddRowRecord(6, cut, nullptr), EXlrXlsAdapterException);
  EXPECT_THROW(cells.AddRowRecord(9, cut, nullptr), EXlrXlsAdapterException);
  EXPECT_FALSE(cells.HasRow(9));
  cells.AddRowRecord(9, row(420), nullptr);
  // Equal bodies of other rows (the row number aside) give each row the same values,
  // and the rows keep them when one of them goes.
  auto other = row(420);
  for (uint16_t r : {13, 14}) {
    other[0] = static_cast<uint8_t>(r);
    cells.AddRowRecord(r, other, nullptr);
  }
  cells.RemoveRow(13);
  EXPECT_EQ(cells.RowHeight(13, false), 420);
  cells.AddRowRecord(13, row(420), nullptr);  // again, into the row that moved up
  // Rows with cells get a record of the list's own; records of both kinds move up with
  // their rows and go with them.
  cells.AddRK(11, 0, 0, 2);
  cells.AddRowRecord(12, std::make_unique<TRowRecord>(450, false));
  cells.DeleteEmptyRowRecords(255, 0);
  EXPECT_EQ(cells.RowHeight(11, false), 255);
  cells.RemoveRow(6);
  EXPECT_EQ(cells.RowHeight(8, false), 420);
  EXPECT_EQ(cells.RowHeight(10, false), 255);
  EXPECT_EQ(cells.RowHeight(11, false), 450);
  cells.Clear();
  EXPECT_EQ(cells.Get_Count(), 0);
}

TEST_F(CellListTest, DeleteEmptyRowRecordsDropsTrailingDefaultRows) {
  cells.AddRK(1, 0, 0, 2);
  cells.AddRowRecord(3, std::make_unique<TRowRecord>(255, true));   // default, between content: record freed
  cells.AddRowRecord(5, std::make_unique<TRowRecord>(400, false));  // custom height: kept
  cells.AddRowRecord(7, std::make_unique<TRowRecord>(255, true));   // trailing default rows: removed
  cells.AddRowRecord(8, std::make_unique<TRowRecord>(255, true));
  cells.DeleteEmptyRowRecords(255, 0);
  EXPECT_EQ(cells.Get_Count(), 6);
  EXPECT_TRUE(cells.HasRow(1));  // a row with cells gets a default ROW record
  EXPECT_FALSE(cells.HasRow(3));
  EXPECT_TRUE(cells.HasRow(5));

  // A row with notes keeps its record.
  TCellList other(nullptr, nullptr, nullptr, false);
  other.AddRowRecord(2, std::make_unique<TRowRecord>(255, true));
  other.DeleteEmptyRowRecords(255, 0, [](int32_t row) { return row == 2; });
  EXPECT_EQ(other.Get_Count(), 3);
}

TEST_F(CellListTest, RowsFarApartReadBackThroughRemovalAndTrimming) {
  // Rows in different pages of the row table, with unwritten rows between them.
  cells.AddRK(0, 1, 0, 2);
  cells.AddRK(300, 4, 0, 6);
  cells.AddRowRecord(700, std::make_unique<TRowRecord>(400, false));
  cells.AddRK(1048575, 16383, 0, 10);
  EXPECT_EQ(cells.Get_Count(), 1048576);
  EXPECT_EQ(cells.Get_ColCount(), 16384);
  EXPECT_TRUE(Value(5000, 0).IsEmpty());
  EXPECT_TRUE(cells.Cells(600000).empty());
  EXPECT_FALSE(cells.HasRow(600000));

  cells.RemoveRow(100);  // later rows move up, across page boundaries
  EXPECT_EQ(cells.Get_Count(), 1048575);
  EXPECT_EQ(Value(299, 4).AsNumber(), 1.0);
  EXPECT_TRUE(Value(300, 4).IsEmpty());
  EXPECT_EQ(cells.RowHeight(699, false), 400);
  EXPECT_EQ(Value(1048574, 16383).AsNumber(), 2.0);

  cells.RemoveRow(1048574);  // the trailing rows up to the kept ROW record go
  cells.DeleteEmptyRowRecords(255, 0);
  EXPECT_EQ(cells.Get_Count(), 700);
  EXPECT_EQ(cells.Get_ColCount(), 5);
  cells.AddRK(1048575, 0, 0, 14);  // and the table grows again
  EXPECT_EQ(Value(1048575, 0).AsNumber(), 3.0);
}

TEST_F(CellListTest, ARowAtTheSheetsEndCostsWhatItHoldsAndGoesInOneStep) {
  // Only a default ROW record in the last row: the table holds a page for it, not
  // bookkeeping for the million rows before it, and trimming gives everything back.
  cells.AddRowRecord(1048575, std::make_unique<TRowRecord>(255, true));
  EXPECT_EQ(cells.Get_Count(), 1048576);
  EXPECT_LT(cells.RowTableBytes(), 4096u);
  cells.DeleteEmptyRowRecords(255, 0);
  EXPECT_EQ(cells.Get_Count(), 0);
  EXPECT_EQ(cells.RowTableBytes(), 0u);

  // Trimming stops at the last row with content however far below it lies, and at a
  // row with notes even where nothing was ever written.
  cells.AddRK(70000, 2, 0, 2);
  cells.AddRowRecord(900000, std::make_unique<TRowRecord>(255, true));
  cells.DeleteEmptyRowRecords(255, 0);
  EXPECT_EQ(cells.Get_Count(), 70001);
  EXPECT_TRUE(cells.HasRow(70000));
  TCellList notes(nullptr, nullptr, nullptr, false);
  notes.AddRowRecord(1048575, std::make_unique<TRowRecord>(255, true));
  notes.DeleteEmptyRowRecords(255, 0, [](int32_t row) { return row == 500000; });
  EXPECT_EQ(notes.Get_Count(), 500001);
}

TEST(CellListMemory, ASheetOfOneRowCostsWhatItHolds) {
  // One cell and its ROW record, as a package row gives them: the rows hold a slot and a
  // record or so beside the cell, not a page of row slots and a block of records (sheets of
  // one row each, many of them, cost that much each).
  for (int32_t row : {0, 1000, 70000}) {
    TCellList cells(nullptr, nullptr, nullptr, false);
    TRowValues values;
    values.Height = 300;
    values.CustomHeight = true;
    cells.AddRK(row, 3, 0, 6);
    cells.AddRowRecord(row, values);
    EXPECT_LE(cells.RowTableBytes(), 512u) << row;
    EXPECT_LE(cells.AllocatedSlots(), 8u) << row;
    EXPECT_EQ(cells.RowHeight(row, false), 300) << row;
    EXPECT_EQ(cells.Cells(row).size(), 1u) << row;
  }
  // Rows one after the other still fill whole pages, their slots found again.
  TCellList rows(nullptr, nullptr, nullptr, false);
  for (int32_t row = 200; row >= 0; --row) rows.AddRK(row, row % 7, 0, static_cast<uint32_t>(row << 2) | 2);
  for (int32_t row = 201; row < 400; ++row) rows.AddRowRecord(row, std::make_unique<TRowRecord>(row, false));
  for (int32_t row = 0; row < 400; ++row) {
    if (row <= 200) EXPECT_EQ(rows.Cells(row)[0].Value >> 2, static_cast<uint32_t>(row)) << row;
    else EXPECT_EQ(rows.RowHeight(row, false), row) << row;
  }
}

TEST(CellListMemory, ALargeSheetTakesLargeBlocksAndReadsBack) {
  // 600,000 cells: a few blocks that double, two of the full size, then large ones; rows
  // filed in order and then a column added to rows filed before (rows move, the slots left
  // behind are gathered up), every cell read back.
  constexpr int32_t Rows = 60000, Cols = 10;
  TCellList cells(nullptr, nullptr, nullptr, false);
  for (int32_t r = 0; r < Rows; ++r)
    for (int32_t c = 0; c < Cols; ++c) cells.AddRK(r, c, 0, static_cast<uint32_t>(r * Cols + c) << 2 | 2);
  constexpr size_t Large = LargeBlockBytes / sizeof(TCell);
  EXPECT_GE(cells.AllocatedSlots(), size_t(Rows) * Cols);
  EXPECT_LE(cells.AllocatedSlots(), size_t(Rows) * Cols + Large);
  for (int32_t r = 0; r < Rows; r += 7) cells.AddRK(r, Cols, 0, static_cast<uint32_t>(r) << 2 | 2);
  cells.DeleteEmptyRowRecords(255, 0);
  for (int32_t r = 0; r < Rows; ++r) {
    const auto row = cells.Cells(r);
    ASSERT_EQ(row.size(), size_t(r % 7 == 0 ? Cols + 1 : Cols)) << r;
    for (int32_t c = 0; c < Cols; ++c) ASSERT_EQ(row[size_t(c)].Value >> 2, static_cast<uint32_t>(r * Cols + c)) << r;
    if (r % 7 == 0) {
      ASSERT_EQ(row[Cols].Value >> 2, static_cast<uint32_t>(r)) << r;
    }
  }
}

TEST(CellListMemory, RecordsKeepTheirCellsWhileTheirPoolGrows) {
  // Records (formulas here) sit in a pool whose first block starts small and grows until
  // it is full size, then takes whole blocks: every cell keeps its record through each
  // step, and records let go of by overwritten cells leave room that later ones reuse.
  constexpr int32_t Count = 9000;
  TCellList cells(nullptr, nullptr, nullptr, false);
  auto formula = [](double cached) {
    return std::make_unique<TFormulaRecord>(0, 0, TSingleFormulaValue::Number(cached), 0, TFormulaTokens{{}, 0, u"A1"});
  };
  auto cached = [&](int32_t i) {
    TCellValue v;
    int32_t xf;
    cells.GetValue(i / 10, i % 10, -1, v, xf, TWState{});
    return v.IsFormula() ? v.AsFormula().FormulaResult() : TSingleFormulaValue::Number(-1);
  };
  for (int32_t i = 0; i < Count; ++i) {
    cells.AddRecord(formula(i), i / 10, i % 10, 0);
    // Read back at each size the pool passes through.
    if ((i & (i + 1)) == 0) {
      for (int32_t j = 0; j <= i; ++j) ASSERT_EQ(cached(j), TSingleFormulaValue::Number(j)) << i << " " << j;
    }
  }
  for (int32_t i = 0; i < Count; i += 3) cells.AddRecord(std::make_unique<TNumberRecord>(0.5), i / 10, i % 10, 0);
  for (int32_t i = 0; i < Count; i += 3) cells.AddRecord(formula(-i), i / 10, i % 10, 0);
  for (int32_t i = 0; i < Count; ++i) ASSERT_EQ(cached(i), TSingleFormulaValue::Number(i % 3 == 0 ? -i : i)) << i;
}

TEST_F(CellListTest, OnlyARowRecordGivesRowsButNoColumns) {
  cells.AddRowRecord(10, std::make_unique<TRowRecord>(600, false));
  EXPECT_EQ(cells.Get_Count(), 11);
  EXPECT_EQ(cells.Get_ColCount(), 0);
  cells.AddBlank(2, 7, 1);
  cells.AddRK(5, 3, 0, 2);
  EXPECT_EQ(cells.Get_ColCount(), 8);  // blank cells count
}

TEST_F(CellListTest, CellsInAnyOrderEndUpSortedAndSearchable) {
  // Rows visited out of order and columns backwards, so rows move inside the arena.
  std::map<std::pair<int32_t, int32_t>, double> expected;
  for (int32_t pass = 0; pass < 3; pass++)
    for (int32_t i = 0; i < 50; i++)
      for (int32_t col = 40 - pass; col >= 0; col -= 3) {
        int32_t row = (i * 7) % 50;
        cells.AddRK(row, col, pass, static_cast<uint32_t>((row * 100 + col + pass) << 2) | 2);
        expected[{row, col}] = row * 100 + col + pass;
      }
  for (int32_t row = 0; row < 50; row++) {
    auto cs = cells.Cells(row);
    for (size_t i = 1; i < cs.size(); i++) ASSERT_LT(cs[i - 1].Get_Col(), cs[i].Get_Col());
    for (int32_t col = 0; col <= 41; col++) {
      int32_t index;
      auto it = expected.find({row, col});
      ASSERT_EQ(cells.Find(row, col, index), it != expected.end());
      if (it != expected.end()) {
        EXPECT_EQ(Value(row, col).AsNumber(), it->second);
      }
    }
  }
}

TEST(CellListOrder, CellsInAnyOrderCostAboutWhatAppendingThemDoes) {
  // A sheet filed column by column, columns backwards, each row backwards, or shuffled with
  // every cell twice: the slots copied beyond writing each cell once, and the slot storage,
  // stay in proportion to the cells (a row copied whole on each return would copy
  // rows x columns^2 / 2), and every cell reads back, the later of two for a column winning.
  constexpr int32_t Rows = 200, Cols = 600;
  constexpr size_t Cells = size_t(Rows) * Cols;
  struct TAdd {
    int32_t Row, Col;
  };
  std::vector<TAdd> byColumn, byColumnBackwards, rowsBackwards, shuffled;
  for (int32_t c = 0; c < Cols; ++c)
    for (int32_t r = 0; r < Rows; ++r) {
      byColumn.push_back({r, c});
      byColumnBackwards.push_back({r, Cols - 1 - c});
    }
  for (int32_t r = 0; r < Rows; ++r)
    for (int32_t c = Cols - 1; c >= 0; --c) rowsBackwards.push_back({r, c});
  shuffled = byColumn;
  shuffled.insert(shuffled.end(), byColumn.begin(), byColumn.end());
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(20261213));
  const std::pair<const char*, const std::vector<TAdd>*> orders[] = {
      {"column by column", &byColumn},
      {"columns backwards", &byColumnBackwards},
      {"rows backwards", &rowsBackwards},
      {"shuffled, twice each", &shuffled},
  };
  for (const auto& [what, adds] : orders) {
    TCellList cells(nullptr, nullptr, nullptr, false);
    std::vector<uint32_t> last(Cells);
    uint32_t value = 0;
    for (const TAdd& a : *adds) {
      cells.AddRK(a.Row, a.Col, 0, (++value << 2) | 2);
      last[size_t(a.Row) * Cols + size_t(a.Col)] = value;
    }
    // Before the rows are sorted, each cell is found where it waits.
    for (int32_t r = 0; r < Rows; r += 37)
      for (int32_t c = 0; c < Cols; c += 41) {
        TCellValue v;
        int32_t xf;
        cells.GetValue(r, c, -1, v, xf, TWState{});
        ASSERT_EQ(v.AsNumber(), last[size_t(r) * Cols + size_t(c)]) << what << " " << r << "," << c;
      }
    cells.DeleteEmptyRowRecords(255, 0);
    EXPECT_EQ(cells.CellCount(), Cells) << what;
    EXPECT_LE(cells.SlotsCopied(), 8 * adds->size()) << what;
    EXPECT_LE(cells.AllocatedSlots(), 8 * Cells) << what;
    for (int32_t r = 0; r < Rows; ++r) {
      const auto row = cells.Cells(r);
      ASSERT_EQ(row.size(), size_t(Cols)) << what << " row " << r;
      for (int32_t c = 0; c < Cols; ++c) {
        ASSERT_EQ(row[size_t(c)].Get_Col(), c) << what << " row " << r;
        ASSERT_EQ(row[size_t(c)].Value >> 2, last[size_t(r) * Cols + size_t(c)]) << what << " " << r << "," << c;
      }
    }
  }
}

TEST_F(CellListTest, LabelsBecomeSharedStringsAndSlotsHoldReferences) {
  TSST sst;
  auto label = std::make_unique<TLabelRecord>(TBody().cell(0, 0, 0).str16(u"hello").b);
  cells.AddRecord(std::move(label), 0, 0, 0, false, &sst);
  cells.AddRecord(sst.AddString(TRichString(u"hello")), 0, 1, 0);
  ASSERT_EQ(sst.Get_Count(), 1);
  EXPECT_EQ(Value(0, 0).AsString().Value(), u"hello");
  EXPECT_TRUE(cells.IsxLabel(cells.Cells(0)[0]) == false);
  TSSTEntry* e = dynamic_cast<TSSTEntry*>(cells.Get_AsCell(cells.Cells(0)[0]));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Refs(), 2);
  cells.AddRK(0, 1, 0, 2);  // replacing a string cell drops its reference
  EXPECT_EQ(e->Refs(), 1);
  cells.Clear();
  EXPECT_EQ(e->Refs(), 0);
}

TEST_F(CellListTest, BooleansAndErrorsReadBack) {
  cells.AddRecord(std::make_unique<TBoolErrRecord>(TBody().cell(0, 0, 0).u8(1).u8(0).b), 0, 0, 0);
  cells.AddRecord(std::make_unique<TBoolErrRecord>(TBody().cell(0, 1, 0).u8(7).u8(1).b), 0, 1, 0);
  cells.AddRecord(std::make_unique<TBoolErrRecord>(TBody().cell(0, 2, 0).u8(0x21).u8(1).b), 0, 2, 0);
  EXPECT_TRUE(Value(0, 0).AsBoolean());
  EXPECT_EQ(Value(0, 1).AsError(), TXlrFormulaErrorValue::ErrDiv0);
  EXPECT_EQ(Value(0, 2).AsError(), TXlrFormulaErrorValue::ErrNA);
}

}  // namespace

TEST(CellListStrings, SharedStringSlotsHoldReferencesAndReadAsTheirEntries) {
  TSST sst;
  for (const char16_t* s : {u"zero", u"one", u"zero"}) sst.LoadXml(nullptr, TRichString(s));
  TSSTEntry* zero = sst.IndexEntry(0);
  {
    TCellList cells(nullptr, nullptr, nullptr, false);
    cells.AddSharedString(sst, 0, 0, 0, 3);
    cells.AddSharedString(sst, 2, 0, 1, 0);  // the same text: the same entry
    cells.AddSharedString(sst, 1, 1, 0, 0);
    EXPECT_EQ(zero->Refs(), 2);
    TCellValue v;
    int32_t xf;
    cells.GetValue(0, 0, -1, v, xf, TWState{});
    EXPECT_EQ(v.AsString().Value(), u"zero");
    EXPECT_EQ(xf, 3);
    const TCell& slot = cells.Cells(0)[0];
    EXPECT_TRUE(slot.Get_HasValue());
    EXPECT_FALSE(slot.Get_IsBlank());
    EXPECT_EQ(cells.Get_AsCell(slot), zero);
    EXPECT_TRUE(cells.Get_IsCell(slot));
    EXPECT_FALSE(cells.IsxLabel(slot));
    cells.AddRK(0, 1, 0, 2);  // a later cell in its place drops its reference
    EXPECT_EQ(zero->Refs(), 1);
    cells.AddRecord(std::make_unique<TFormulaRecord>(0, 0, TSingleFormulaValue::Number(1), 0,
                                                     TFormulaTokens{{}, 0, u"A1"}),
                    1, 0, 0);
    EXPECT_EQ(sst.IndexEntry(1)->Refs(), 0);
    // A string over the formula replaces it; removing its row gives the reference back.
    cells.AddSharedString(sst, 1, 1, 0, 0);
    EXPECT_EQ(sst.IndexEntry(1)->Refs(), 1);
    cells.RemoveRow(1);
    EXPECT_EQ(sst.IndexEntry(1)->Refs(), 0);
    cells.AddSharedString(sst, 1, 2, 0, 0);
    EXPECT_EQ(sst.IndexEntry(1)->Refs(), 1);
    EXPECT_THROW(cells.AddSharedString(sst, 3, 0, 0, 0), EXlrXlsAdapterException);
    EXPECT_THROW(cells.AddSharedString(sst, 1, 0, 16384, 0), EXlrXlsAdapterException);
    EXPECT_EQ(sst.IndexEntry(1)->Refs(), 1);
  }
  // The list gone, every reference is given back.
  EXPECT_EQ(zero->Refs(), 0);
  EXPECT_EQ(sst.IndexEntry(1)->Refs(), 0);
}
