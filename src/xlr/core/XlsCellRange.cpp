/*
 * Builds cell ranges from reference text, shifts them for inserted rows or columns, hashes them,
 * and finds the upper-left corner of a set of ranges. Parsing trims blanks and control characters,
 * hands the rest to TCellAddressHelper::ParseAddress, and copies its four edges.
 */
#include "xlr/core/XlsCellRange.h"

#include <algorithm>

#include "xlr/core/ValueHash.h"
#include "xlr/core/XlrMessages.h"

namespace xlr {

namespace {
// Every control character below 0x20 counts as blank, along with space.
bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c < 0x20; }
}  // namespace

TXlsCellRange::TXlsCellRange(std::u16string_view cellRef) { Set_CellRef(cellRef); }

void TXlsCellRange::Set_CellRef(std::u16string_view text) {
  // Empty text raises ErrInvalidRange; blank-only text is trimmed to empty and passed on to the
  // parser.
  if (text.empty()) TXlrMessages::ThrowException(TXlrErr::ErrInvalidRange, {std::u16string(text)});
  size_t b = 0, e = text.size();
  while (b < e && isBlank(text[b])) ++b;
  while (e > b && isBlank(text[e - 1])) --e;
  const auto r = TCellAddressHelper::ParseAddress(nullptr, text.substr(b, e - b), -1);
  HasValue = true;
  Top = r.Top;
  Left = r.Left;
  Bottom = r.Bottom;
  Right = r.Right;
}

TXlsCellRange TXlsCellRange::OffsetForIns(int32_t rowOffset, int32_t colOffset, int32_t insertMode) const {
  // Mode 2 drops the column shift and mode 3 drops the row shift; any other mode applies both.
  if (insertMode == 2) colOffset = 0;
  if (insertMode == 3) rowOffset = 0;
  return TXlsCellRange(Top + rowOffset, Left + colOffset, Bottom + rowOffset, Right + colOffset);
}

int32_t TXlsCellRange::GetHashCode() const {
  // HasValue seeds the hash, so a range without a value and one with the same edges hash
  // differently.
  uint32_t h = HasValue ? 1u : 0u;
  h = valuehash::Mix(h, uint32_t(Top));
  h = valuehash::Mix(h, uint32_t(Left));
  h = valuehash::Mix(h, uint32_t(Bottom));
  h = valuehash::Mix(h, uint32_t(Right));
  return valuehash::Finish(h);
}

TCellAddress TXlsCellRange::CalcTopCell(std::span<const TXlsCellRange> ranges, bool addOne) {
  if (ranges.empty()) return TCellAddress();
  // Top and left are minimised separately, so the result may be a cell no range contains: (5,2)
  // and (3,7) give (3,2), or (4,3) with addOne.
  int32_t top = ranges[0].Top, left = ranges[0].Left;
  for (const auto& r : ranges) {
    top = std::min(top, r.Top);
    left = std::min(left, r.Left);
  }
  const int32_t d = addOne ? 1 : 0;
  return TCellAddress(top + d, left + d);
}

}  // namespace xlr
