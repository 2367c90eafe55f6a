/*
 * Walks the cells of a MULRK or MULBLANK body one at a time. CurrentCol counts the cells taken so
 * far. Eof tests whether another cell still fits before the trailing 2-byte word, and ExtractOne
 * reads that cell's XF and value, then advances CurrentCol. ExtractOneRecord turns each cell into
 * a slot.
 */
#include "xlr/model/MultipleValueRecord.h"

#include "xlr/core/SpanReader.h"
#include "xlr/model/Biff8XFMap.h"

namespace xlr {

int32_t TMultipleValueRecord::MapXF(uint16_t xf) const { return XFMap ? XFMap->GetCellXF2007(xf) : xf; }

TCell TMultipleValueRecord::ExtractOneRecord() {
  int32_t col, xf;
  uint32_t rk;
  // ExtractOne's result picks the kind: true gives an RK cell, false a blank cell with the same
  // column and XF.
  if (ExtractOne(col, xf, rk)) return TCell::CreateRK(col, xf, rk);
  return TCell::CreateBlank(col, xf);
}

// The next 2-byte XF at 4+2*CurrentCol plus the 2 trailing bytes must fit. A 10-byte body gives
// cells 0 and 1 and ends at CurrentCol 2.
bool TMulBlankRecord::Eof() const { return 2 * static_cast<size_t>(CurrentCol) + 2 + 4 >= Data.size(); }

bool TMulBlankRecord::ExtractOne(int32_t& col, int32_t& xf, uint32_t& rk) {
  TSpanReader r(Data);
  xf = MapXF(r.U16(4 + 2 * static_cast<size_t>(CurrentCol)));
  col = r.U16(2) + CurrentCol;
  rk = 0;
  CurrentCol++;
  return false;
}

// Entries are 6 bytes from offset 4. A 12-byte body gives one cell.
bool TMulRKRecord::Eof() const { return (static_cast<size_t>(CurrentCol) + 1) * SizeOfRK + 4 >= Data.size(); }

bool TMulRKRecord::ExtractOne(int32_t& col, int32_t& xf, uint32_t& rk) {
  TSpanReader r(Data);
  size_t p = 4 + SizeOfRK * static_cast<size_t>(CurrentCol);
  xf = MapXF(r.U16(p));
  rk = r.U32(p + 2);
  col = r.U16(2) + CurrentCol;
  CurrentCol++;
  return true;
}

}  // namespace xlr
