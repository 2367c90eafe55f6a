#include "xlr/core/Theme.h"

namespace xlr {

TUIColor TDefaultTheme::GetColor(TThemeColor theme) {
  // The standard Office theme of Excel 2007-2010 workbooks (Calibri/Cambria).
  static constexpr uint32_t colors[12] = {
      0xFFFFFF,  // Light1 (window)
      0x000000,  // Dark1 (window text)
      0xEEECE1,  // Light2
      0x1F497D,  // Dark2
      0x4F81BD,  // Accent1
      0xC0504D,  // Accent2
      0x9BBB59,  // Accent3
      0x8064A2,  // Accent4
      0x4BACC6,  // Accent5
      0xF79646,  // Accent6
      0x0000FF,  // HyperLink
      0x800080,  // FollowedHyperLink
  };
  int32_t t = int32_t(theme);
  switch (theme) {
    case TThemeColor::Background1: t = int32_t(TThemeColor::Light1); break;
    case TThemeColor::Foreground1: t = int32_t(TThemeColor::Dark1); break;
    case TThemeColor::Background2: t = int32_t(TThemeColor::Light2); break;
    case TThemeColor::Foreground2: t = int32_t(TThemeColor::Dark2); break;
    default: break;
  }
  if (t < 0 || t > 11) return TUIColor::Empty();
  return TUIColor::FromArgb(0xFF000000u | colors[t]);
}

}  // namespace xlr
