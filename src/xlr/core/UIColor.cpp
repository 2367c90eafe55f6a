/*
 * Converts between colour forms: FromPlatformColor decodes a packed platform value into a
 * TUIColor, and THSLColor keeps red, green and blue bytes beside hue (degrees, 0 up to 360),
 * saturation and luminance (both 0..1), deriving one set from the other with CalcHSL or CalcRGB
 * when constructed. ApplyTint and GetTint map a luminance through a tint in -1..1 and back, and
 * CompareTo and GetHashCode use only the HSL values.
 */
#include "xlr/core/UIColor.h"

#include <algorithm>
#include <cmath>

#include "xlr/core/ValueHash.h"

namespace xlr {

namespace {

double clamp01(double v) {
  if (std::isnan(v)) return 0;
  return std::min(1.0, std::max(0.0, v));
}

// nearbyint rounds in the current mode, halves to even by default: 0.5 gives 127.5 and then 128.
uint8_t colorToByte(double v) { return uint8_t(std::nearbyint(clamp01(v) * 255.0)); }

double calcComponent(double p, double q, double t) {
  // t is wrapped into 0..1 once, which covers the shifts of one third that CalcRGB passes.
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6.0) return p + (q - p) * 6 * t;
  if (t < 0.5) return q;
  if (t < 2.0 / 3.0) return p + (q - p) * (2.0 / 3.0 - t) * 6;
  return p;
}

// System colours by number (0xFF000000 + n), with the fixed values we use.
TUIColor systemColor(uint32_t n) {
  switch (n) {
    case 0: return TUIColor::FromArgb(200, 200, 200);   // scroll bar
    case 1: return TUIColor::FromArgb(0, 0, 0);         // background
    case 2: return TUIColor::FromArgb(153, 180, 209);   // active caption
    case 3: return TUIColor::FromArgb(191, 205, 219);   // inactive caption
    case 4: return TUIColor::FromArgb(240, 240, 240);   // menu
    case 5: return TUIColor::FromArgb(255, 255, 255);   // window
    case 6: return TUIColor::FromArgb(100, 100, 100);   // window frame
    case 7: return TUIColor::FromArgb(0, 0, 0);         // menu text
    case 8: return TUIColor::FromArgb(0, 0, 0);         // window text
    case 9: return TUIColor::FromArgb(0, 0, 0);         // caption text
    case 10: return TUIColor::FromArgb(180, 180, 180);  // active border
    case 11: return TUIColor::FromArgb(244, 247, 252);  // inactive border
    case 12: return TUIColor::FromArgb(171, 171, 171);  // application work space
    case 13: return TUIColor::FromArgb(0, 120, 215);    // highlight
    case 14: return TUIColor::FromArgb(255, 255, 255);  // highlighted text
    case 15: return TUIColor::FromArgb(240, 240, 240);  // button face
    case 16: return TUIColor::FromArgb(160, 160, 160);  // button shadow
    case 17: return TUIColor::FromArgb(109, 109, 109);  // grey text
    case 18: return TUIColor::FromArgb(0, 0, 0);        // button text
    case 19: return TUIColor::FromArgb(67, 78, 84);     // inactive caption text
    case 20: return TUIColor::FromArgb(255, 255, 255);  // button highlight
    case 21: return TUIColor::FromArgb(105, 105, 105);  // dark 3-D shadow
    case 22: return TUIColor::FromArgb(227, 227, 227);  // 3-D light
    case 23: return TUIColor::FromArgb(0, 0, 0);        // info text
    case 24: return TUIColor::FromArgb(255, 255, 225);  // info background
    case 26: return TUIColor::FromArgb(0, 102, 204);    // hot light
    case 27: return TUIColor::FromArgb(185, 209, 234);  // active caption gradient
    case 28: return TUIColor::FromArgb(215, 228, 242);  // inactive caption gradient
    case 29: return TUIColor::FromArgb(51, 153, 255);   // menu highlight
    case 30: return TUIColor::FromArgb(240, 240, 240);  // menu bar
    default: return TUIColor::FromArgb(255, 255, 255);
  }
}

}  // namespace

TUIColor TUIColor::FromPlatformColor(uint32_t value) {
  if (value == 0x1FFFFFFFu) return Empty();
  // Below 0x1000000 the value goes through BgrToRgb and is made opaque; 0xFF000005 gives system
  // colour 5, and any other high byte gives white.
  if (value < 0x1000000u) return FromArgb(0xFF000000u | BgrToRgb(value));
  if ((value & 0xFF000000u) == 0xFF000000u) return systemColor(value & 0x00FFFFFFu);
  return FromArgb(255, 255, 255);
}

THSLColor::THSLColor(TUIColor color) : FR(color.R()), FG(color.G()), FB(color.B()) { CalcHSL(); }

THSLColor::THSLColor(double hue, double saturation, double luminance) {
  if (!std::isfinite(hue)) hue = 0;
  // Whole turns are added to a negative hue, so -30 becomes 330; fmod then folds 360 and above
  // into 0 up to 360.
  if (hue < 0) hue += 360.0 * std::ceil(-hue / 360.0);
  FHue = std::fmod(hue, 360.0);
  FSat = clamp01(saturation);
  FLum = clamp01(luminance);
  CalcRGB();
}

void THSLColor::CalcHSL() {
  const double r = FR / 255.0, g = FG / 255.0, b = FB / 255.0;
  const double mx = std::max(r, std::max(g, b));
  const double mn = std::min(r, std::min(g, b));
  FLum = (mx + mn) / 2;
  const double d = mx - mn;
  // A grey, with all three bytes equal, has no hue: hue and saturation both become 0.
  if (d <= 1e-323) {
    FHue = 0;
    FSat = 0;
    return;
  }
  FSat = FLum < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
  // Adding 360 keeps the red case non-negative: (255, 0, 255) gives -60 + 360 = 300, and pure red
  // gives luminance 0.5, saturation 1, hue 0.
  if (mx == r) FHue = std::fmod((g - b) * 60 / d + 360, 360.0);
  else if (mx == g) FHue = (b - r) * 60 / d + 120;
  else FHue = (r - g) * 60 / d + 240;
}

void THSLColor::CalcRGB() {
  // For hue 0, saturation 1, luminance 0.5: q = 1 and p = 0, so red reads t = 1/3 and gets q
  // (255), green t = 0 gets p, and blue wraps to 2/3 and gets p.
  const double q = FLum < 0.5 ? FLum * (1 + FSat) : FLum + FSat - FLum * FSat;
  const double p = 2 * FLum - q;
  const double h = FHue / 360.0;
  FR = colorToByte(calcComponent(p, q, h + 1.0 / 3.0));
  FG = colorToByte(calcComponent(p, q, h));
  FB = colorToByte(calcComponent(p, q, h - 1.0 / 3.0));
}

double THSLColor::ApplyTint(double tint, double luminance) {
  tint = std::isnan(tint) ? 0 : std::min(1.0, std::max(-1.0, tint));
  luminance = clamp01(luminance);
  // Positive tints move toward white and negative ones toward black: luminance 0.4 with tint 0.5
  // gives 0.7, with -0.5 gives 0.2.
  return tint >= 0 ? luminance + tint * (1 - luminance) : luminance * (1 + tint);
}

double THSLColor::GetTint(double luminance, double reference) {
  luminance = clamp01(luminance);
  reference = clamp01(reference);
  // The inverse of ApplyTint: GetTint(0.7, 0.4) = 0.3 / 0.6 = 0.5, and GetTint(0.2, 0.4) = 0.5 - 1
  // = -0.5.
  if (luminance == reference) return 0;
  if (reference >= luminance) return reference == 0 ? 0 : luminance / reference - 1;
  return reference == 1 ? 0 : (luminance - reference) / (1 - reference);
}

int32_t THSLColor::CompareTo(const THSLColor& o) const {
  auto cmp = [](double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); };
  // Ordered by hue first, then saturation, then luminance.
  if (int c = cmp(FHue, o.FHue)) return c;
  if (int c = cmp(FSat, o.FSat)) return c;
  return cmp(FLum, o.FLum);
}

int32_t THSLColor::GetHashCode() const {
  uint32_t h = valuehash::Mix(0, valuehash::Double(FHue));
  h = valuehash::Mix(h, valuehash::Double(FSat));
  h = valuehash::Mix(h, valuehash::Double(FLum));
  return valuehash::Finish(h);
}

}  // namespace xlr
