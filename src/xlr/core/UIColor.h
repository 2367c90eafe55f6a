// Screen colours: TUIColor (ARGB in the low 32 bits) and the HSL arithmetic
// behind tints.
#pragma once

#include <cstdint>

namespace xlr {

struct TUIColor {
  // Low 32 bits ARGB; all 64 bits set for the empty colour.
  uint64_t Value = 0;

  constexpr TUIColor() = default;
  static constexpr TUIColor Empty() { TUIColor c; c.Value = ~uint64_t(0); return c; }
  static constexpr TUIColor FromArgb(int32_t a, int32_t r, int32_t g, int32_t b) {
    TUIColor c;
    c.Value = (uint64_t(uint32_t(a) & 0xFF) << 24) | (uint64_t(uint32_t(r) & 0xFF) << 16) |
              (uint64_t(uint32_t(g) & 0xFF) << 8) | uint64_t(uint32_t(b) & 0xFF);
    return c;
  }
  static constexpr TUIColor FromArgb(int32_t r, int32_t g, int32_t b) { return FromArgb(255, r, g, b); }
  static constexpr TUIColor FromArgb(int32_t a, TUIColor color) { return FromArgb(a, color.R(), color.G(), color.B()); }
  static constexpr TUIColor FromArgb(uint32_t argb) { TUIColor c; c.Value = argb; return c; }
  // A platform colour value: 0x1FFFFFFF none, below 0x1000000 blue-green-red,
  // 0xFF000000 + n a system colour.
  static TUIColor FromPlatformColor(uint32_t value);

  constexpr bool IsEmpty() const { return Value == ~uint64_t(0); }
  constexpr uint32_t ToArgb() const { return IsEmpty() ? 0x00FFFFFFu : uint32_t(Value); }
  constexpr uint8_t A() const { return IsEmpty() ? 0 : uint8_t(Value >> 24); }
  constexpr uint8_t R() const { return uint8_t(Value >> 16); }
  constexpr uint8_t G() const { return uint8_t(Value >> 8); }
  constexpr uint8_t B() const { return uint8_t(Value); }
  constexpr double Rd() const { return R() / 255.0; }
  constexpr double Gd() const { return G() / 255.0; }
  constexpr double Bd() const { return B() / 255.0; }
  static constexpr bool IsNamedColor() { return false; }
  // Swaps bits 0-7 and 16-23.
  static constexpr uint32_t BgrToRgb(uint32_t v) {
    return (v & 0xFF00FF00u) | ((v & 0xFF) << 16) | ((v >> 16) & 0xFF);
  }

  constexpr bool operator==(const TUIColor& o) const { return Value == o.Value; }
};

struct THSLColor {
  double FHue = 0;  // 0 to below 360
  double FSat = 0;  // 0..1
  double FLum = 0;  // 0..1
  uint8_t FR = 0, FG = 0, FB = 0;

  THSLColor() = default;
  explicit THSLColor(TUIColor color);
  THSLColor(double hue, double saturation, double luminance);
  static THSLColor Empty() { return THSLColor(); }

  TUIColor ToColor() const { return TUIColor::FromArgb(FR, FG, FB); }
  void CalcRGB();
  void CalcHSL();
  // tint in -1..1 moves the luminance towards white (positive) or black.
  static double ApplyTint(double tint, double luminance);
  static double GetTint(double luminance, double reference);
  int32_t CompareTo(const THSLColor& o) const;
  int32_t GetHashCode() const;
};

}  // namespace xlr
