/*
 * Tests MULRK and MULBLANK records, which pack several cells of one row into one body, and how
 * TCellList takes their cells. Each body is a row word, a first-column word, one entry per cell
 * and a trailing column word. An entry is an XF word, plus a 4-byte RK value for MULRK.
 * ExtractOneRecord hands out cells one at a time, with rising columns, until Eof. The last test
 * checks that both ways of adding such a record to a cell list, from the raw body and from the
 * record object, give exactly what draining the record gives.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include "BiffBodyBuilder.h"
#include "xlr/model/CellList.h"
#include "xlr/model/CellValue.h"
#include "xlr/model/MultipleValueRecord.h"

using namespace xlr;
using xlr::test::TBody;

namespace {

TEST(MultipleValueRecordTest, CellCountFollowsTheEofFormula) {
  struct Case { const char* name; std::vector<uint8_t> body; bool rk; std::vector<int32_t> xfs; };
  for (const Case& c : {
           // The first column is 4 in every body. The MULBLANK with no XF entry gives no cells at
           // all, even though its trailing column equals the first.
           Case{"MULBLANK one XF", TBody().u16(0).u16(4).u16(21).u16(4).b, false, {21}},
           Case{"MULBLANK two XFs", TBody().u16(0).u16(4).u16(21).u16(22).u16(5).b, false, {21, 22}},
           Case{"MULBLANK no XF", TBody().u16(0).u16(4).u16(4).b, false, {}},
           Case{"MULRK one", TBody().u16(0).u16(4).u16(21).u32(0x3FF00000).u16(4).b, true, {21}},
           Case{"MULRK three", TBody().u16(0).u16(4).u16(1).u32(6).u16(2).u32(10).u16(3).u32(7).u16(6).b, true, {1, 2, 3}},
       }) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TMultipleValueRecord> r;
    if (c.rk) r = std::make_unique<TMulRKRecord>(c.body, nullptr);
    else r = std::make_unique<TMulBlankRecord>(c.body, nullptr);
    std::vector<int32_t> xfs;
    while (!r->Eof()) {
      TCell cell = r->ExtractOneRecord();
      EXPECT_EQ(cell.IsRK(), c.rk);
      EXPECT_EQ(cell.Get_IsBlank(), !c.rk);
      // Columns rise by one from the first column for each cell handed out.
      EXPECT_EQ(cell.Get_Col(), 4 + static_cast<int32_t>(xfs.size()));
      xfs.push_back(cell.Get_XF());
    }
    EXPECT_EQ(xfs, c.xfs);
  }
}

TEST(MultipleValueRecordTest, CellListDrainsMulRK) {
  TCellList cells(nullptr, nullptr, nullptr, false);
  // Row 3, first column 2: XF 1 with RK 6, XF 2 with RK 7, then trailing column 3.
  cells.AddMultipleCells(std::make_unique<TMulRKRecord>(TBody().u16(3).u16(2).u16(1).u32(6).u16(2).u32(7).u16(3).b, nullptr), 3);
  TCellValue v;
  int32_t xf;
  cells.GetValue(3, 2, -1, v, xf, TWState{});
  // RK 6 is 1 shifted left two with bit 1 set, an integer, giving 1.0. RK 7 also sets bit 0,
  // dividing by 100 for 0.01.
  EXPECT_EQ(v.AsNumber(), 1.0);
  cells.GetValue(3, 3, -1, v, xf, TWState{});
  EXPECT_EQ(v.AsNumber(), 0.01);
  EXPECT_EQ(xf, 2);
  // The cells went straight into the row, leaving nothing in the pool.
  EXPECT_EQ(cells.Pool().Get_Count(), 0u);
  // A first column that puts cells past the sheet is invalid.
  EXPECT_THROW(cells.AddMultipleCells(std::make_unique<TMulBlankRecord>(TBody().u16(0).u16(16383).u16(0).u16(0).u16(0).b, nullptr), 0),
               EXlrXlsAdapterException);
  // The same holds for a MULRK that starts at the last column, 16383, with two cells.
  EXPECT_THROW(cells.AddMultipleCells(std::make_unique<TMulRKRecord>(TBody().u16(0).u16(16383).u16(1).u32(6).u16(2).u32(7).u16(0).b, nullptr), 0),
               EXlrXlsAdapterException);
}

TEST(MultipleValueRecordTest, CellListTakesTheCellsExtractOneGives) {
  // Whole and cut MULRK and MULBLANK bodies, into an empty row, behind a cell already in
  // it and before one: the row gets exactly the cells, columns, XFs and RK values that
  // draining the record one cell at a time gives, read from the body in place as the
  // record dispatcher hands it over and from the record.
  for (const bool rk : {true, false}) {
    // Row 5, first column 7, five cells, trailing column 11.
    TBody full = TBody().u16(5).u16(7);
    for (uint32_t i = 0; i < 5; ++i) {
      full.u16(10 + i / 2);  // XFs 10, 10, 11, 11, 12
      // (i + 1) << 2 | 2 is the integer i + 1 in RK form, so the values run 1 to 5; a MULBLANK
      // gets only the XFs.
      if (rk) full.u32((i + 1) << 2 | 2);
    }
    full.u16(11);
    for (const int32_t other : {-1, 2, 20}) {
      // Cuts drop bytes from the end of the body. 20 is longer than the 16-byte MULBLANK body, so
      // that cut is skipped for it, while the MULRK body is 36 bytes.
      for (size_t cut : {size_t(0), size_t(1), size_t(3), size_t(6), size_t(7), size_t(20)}) {
        SCOPED_TRACE(testing::Message() << "MULRK " << rk << ", other cell " << other << ", cut " << cut);
        if (cut > full.b.size()) continue;
        std::vector<uint8_t> body(full.b.begin(), full.b.end() - static_cast<std::ptrdiff_t>(cut));
        std::vector<TCell> expected;
        // The cell already in the row, built the same way AddRK adds it below.
        if (other >= 0) expected.push_back(TCell::CreateRK(other, 1, 6));
        auto record = [&]() -> std::unique_ptr<TMultipleValueRecord> {
          if (rk) return std::make_unique<TMulRKRecord>(body, nullptr);
          return std::make_unique<TMulBlankRecord>(body, nullptr);
        };
        for (auto r = record(); !r->Eof();) expected.push_back(r->ExtractOneRecord());
        // stable_sort keeps the record's own order among equal columns and places the other cell
        // before or after by column, the order the row is expected to hold.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const TCell& a, const TCell& b) { return a.Get_Col() < b.Get_Col(); });
        for (const bool inPlace : {true, false}) {
          SCOPED_TRACE(inPlace ? "in place" : "from the record");
          TCellList cells(nullptr, nullptr, nullptr, false);
          if (other >= 0) cells.AddRK(5, other, 1, 6);
          // Both overloads of AddMultipleCells, the raw body with the MULRK flag and the record
          // object, must give the same row.
          if (inPlace) cells.AddMultipleCells(5, rk, body, nullptr);
          else cells.AddMultipleCells(record(), 5);
          const auto row = cells.Cells(5);
          ASSERT_EQ(row.size(), expected.size());
          for (size_t i = 0; i < row.size(); ++i) {
            EXPECT_EQ(row[i].ColAndXF, expected[i].ColAndXF);
            EXPECT_EQ(row[i].Value, expected[i].Value);
          }
          // CellCount includes the other cell too.
          EXPECT_EQ(cells.CellCount(), expected.size());
        }
      }
    }
  }
}

}  // namespace
