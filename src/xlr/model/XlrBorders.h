// Cell borders: one line (TXlrOneBorder) and the set of a cell (TXlrBorders).
#pragma once

#include <cstddef>
#include <cstdint>

#include "xlr/core/ExcelColor.h"

namespace xlr {

// The BIFF8 line-style codes, so a border nibble is stored unchanged.
enum class TXlrBorderStyle : int32_t {
  None = 0,
  Thin = 1,
  Medium = 2,
  Dashed = 3,
  Dotted = 4,
  Thick = 5,
  Double = 6,
  Hair = 7,
  Medium_dashed = 8,
  Dash_dot = 9,
  Medium_dash_dot = 10,
  Dash_dot_dot = 11,
  Medium_dash_dot_dot = 12,
  Slanted_dash_dot = 13,
};

enum class TXlrDiagonalBorder : int32_t { None = 0, DiagDown = 1, DiagUp = 2, Both = 3 };

struct TXlrOneBorder {
  TXlrBorderStyle FStyle = TXlrBorderStyle::None;
  TExcelColor FColor;

  TXlrOneBorder() = default;
  TXlrOneBorder(TXlrBorderStyle style, TExcelColor color) : FStyle(style), FColor(color) {}

  TXlrBorderStyle Style() const { return FStyle; }
  void Set_Style(TXlrBorderStyle v) { FStyle = v; }
  const TExcelColor& Color() const { return FColor; }
  void Set_Color(TExcelColor v) { FColor = v; }

  // Two None borders are equal whatever their colours; otherwise style and
  // colour (automatic colours all alike).
  bool operator==(const TXlrOneBorder& o) const {
    if (FStyle == TXlrBorderStyle::None && o.FStyle == TXlrBorderStyle::None) return true;
    return FStyle == o.FStyle && FColor.EqualsAutomaticIsSame(o.FColor);
  }
  int32_t GetHashCode() const;
};

struct TXlrBorders {
  TXlrOneBorder Left, Right, Top, Bottom, Diagonal;
  TXlrDiagonalBorder DiagonalStyle = TXlrDiagonalBorder::None;
  bool FHasVal = false;  // false only for "no borders value"

  // Zero-filled: no value (IsNull).
  TXlrBorders() = default;
  // A value with every border None and automatic.
  static TXlrBorders Create();

  // Left, Right, Top, Bottom; Diagonal and DiagonalStyle stay.
  void SetAllBorders(TXlrBorderStyle style, TExcelColor color);
  TXlrBorders Clone() const { return *this; }
  bool IsNull() const { return !FHasVal; }
  bool HasValue() const { return FHasVal; }

  // The five borders and DiagonalStyle; FHasVal is not compared.
  bool operator==(const TXlrBorders& o) const {
    return Left == o.Left && Right == o.Right && Top == o.Top && Bottom == o.Bottom && Diagonal == o.Diagonal &&
           DiagonalStyle == o.DiagonalStyle;
  }
  bool Equals(const TXlrBorders& o) const { return *this == o; }
  int32_t GetHashCode() const;
};

// Equality and hash of borders, for hash maps keyed by them.
struct TBorderEqualityComparer {
  bool operator()(const TXlrBorders& a, const TXlrBorders& b) const { return a == b; }
  size_t operator()(const TXlrBorders& a) const { return size_t(uint32_t(a.GetHashCode())); }
  bool Equals(const TXlrBorders& a, const TXlrBorders& b) const { return a == b; }
  int32_t GetHashCode(const TXlrBorders& a) const { return a.GetHashCode(); }
};

}  // namespace xlr
