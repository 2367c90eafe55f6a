// A cell fill: pattern, foreground and background colours, or a gradient.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "xlr/core/ExcelColor.h"
#include "xlr/core/ExcelGradient.h"

namespace xlr {

// 1..19 are the BIFF fill-pattern codes plus one; 40 is no BIFF code.
enum class TXlrPatternStyle : int32_t {
  Automatic = 0,
  None = 1,
  Solid = 2,
  Gray50 = 3,
  Gray75 = 4,
  Gray25 = 5,
  Horizontal = 6,
  Vertical = 7,
  Down = 8,
  Up = 9,
  Checker = 10,
  SemiGray75 = 11,
  LightHorizontal = 12,
  LightVertical = 13,
  LightDown = 14,
  LightUp = 15,
  Grid = 16,
  CrissCross = 17,
  Gray16 = 18,
  Gray8 = 19,
  Gradient = 40,
};

struct TXlrFillPattern {
  // Shared between copies until Clone; meaningful only for Gradient.
  std::shared_ptr<const TExcelGradient> FGradient;
  TXlrPatternStyle Pattern = TXlrPatternStyle::Automatic;
  TExcelColor FgColor;
  TExcelColor BgColor;

  // Zero-filled (pattern Automatic); Create() gives the "no fill" value.
  TXlrFillPattern() = default;
  static TXlrFillPattern Create();

  // The gradient only when Pattern is Gradient.
  const TExcelGradient* Gradient() const {
    return Pattern == TXlrPatternStyle::Gradient ? FGradient.get() : nullptr;
  }
  // nullptr clears the gradient and leaves Pattern; a gradient is copied and
  // Pattern becomes Gradient.
  void Set_Gradient(const TExcelGradient* g);
  TXlrFillPattern Clone() const;

  bool operator==(const TXlrFillPattern& o) const;
  bool Equals(const TXlrFillPattern& o) const { return *this == o; }
  // Over exactly what equality compares.
  int32_t GetHashCode() const;
};

struct TPatternEqualityComparer {
  bool operator()(const TXlrFillPattern& a, const TXlrFillPattern& b) const { return a == b; }
  size_t operator()(const TXlrFillPattern& a) const { return size_t(uint32_t(a.GetHashCode())); }
  bool Equals(const TXlrFillPattern& a, const TXlrFillPattern& b) const { return a == b; }
  int32_t GetHashCode(const TXlrFillPattern& a) const { return a.GetHashCode(); }
};

}  // namespace xlr
