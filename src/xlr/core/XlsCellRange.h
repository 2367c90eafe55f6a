// A rectangular range with inclusive bounds. Whether the bounds are 0-based or
// 1-based is the caller's convention; ranges parsed from text are 1-based.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "xlr/core/CellAddress.h"

namespace xlr {

struct TXlsCellRange {
  bool HasValue = false;
  int32_t Top = -1;
  int32_t Left = -1;
  int32_t Bottom = -1;
  int32_t Right = -1;

  // The null range (no value, all bounds -1).
  TXlsCellRange() = default;
  TXlsCellRange(int32_t top, int32_t left, int32_t bottom, int32_t right)
      : HasValue(true), Top(top), Left(left), Bottom(bottom), Right(right) {}
  // Parses "A1:B2" (trimmed); XlrErr 28 for an empty text, XlrErr 26 when it
  // does not parse or names a sheet.
  explicit TXlsCellRange(std::u16string_view cellRef);

  static TXlsCellRange Create() { return TXlsCellRange(0, 0, 0, 0); }
  static TXlsCellRange Null() { return TXlsCellRange(); }
  static TXlsCellRange FullRange() { return TXlsCellRange(1, 1, MaxRowCount1, MaxColCount1); }

  bool IsNull() const { return !HasValue; }
  bool IsOneCell() const { return Top == Bottom && Left == Right; }
  int32_t RowCount() const { return Bottom - Top + 1; }
  int32_t ColCount() const { return Right - Left + 1; }
  void Set_CellRef(std::u16string_view text);

  TXlsCellRange Transpose() const { return TXlsCellRange(Left, Top, Right, Bottom); }
  TXlsCellRange Offset(int32_t newTop, int32_t newLeft) const {
    return TXlsCellRange(newTop, newLeft, newTop + Bottom - Top, newLeft + Right - Left);
  }
  // Insertion kind 2 keeps the column, kind 3 keeps the row.
  TXlsCellRange OffsetForIns(int32_t rowOffset, int32_t colOffset, int32_t insertMode) const;
  TXlsCellRange Inc() const { return TXlsCellRange(Top + 1, Left + 1, Bottom + 1, Right + 1); }
  TXlsCellRange Dec() const { return TXlsCellRange(Top - 1, Left - 1, Bottom - 1, Right - 1); }
  bool HasRow(int32_t row) const { return row >= Top && row <= Bottom; }
  bool HasCol(int32_t col) const { return col >= Left && col <= Right; }
  bool Contains(int32_t row, int32_t col) const { return HasRow(row) && HasCol(col); }

  bool operator==(const TXlsCellRange& o) const {
    return HasValue == o.HasValue && Top == o.Top && Left == o.Left && Bottom == o.Bottom && Right == o.Right;
  }
  bool Equals(const TXlsCellRange& o) const { return *this == o; }
  int32_t GetHashCode() const;

  // Smallest top and smallest left among the ranges (each plus 1 when asked).
  static TCellAddress CalcTopCell(std::span<const TXlsCellRange> ranges, bool addOne);
};

}  // namespace xlr
