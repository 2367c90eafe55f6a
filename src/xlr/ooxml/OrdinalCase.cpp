/*
 * Folds UTF-16 text to upper case one code unit at a time using fixed offset rules, so names that
 * differ only in case give the same key. Each code unit outside the handled ranges, surrogates
 * included, passes through unchanged.
 */
#include "xlr/ooxml/OrdinalCase.h"

namespace xlr {

namespace {
char16_t UpperChar(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 32);
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F) {
    // Latin Extended-A pairs: upper case first, except the 0x139..0x148 and 0x179..0x17E runs.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) {
      // In these runs the upper case is the odd unit: 0x13A gives 0x139, and odd 0x13B stays as it
      // is.
      return (c & 1) ? c : static_cast<char16_t>(c - 1);
    }
    if (c <= 0x137 || (c >= 0x14A && c <= 0x177)) return (c & 1) ? static_cast<char16_t>(c - 1) : c;
    return c;
  }
  if (c >= 0x3B1 && c <= 0x3C9) return c == 0x3C2 ? char16_t(0x3A3) : static_cast<char16_t>(c - 32);
  if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 32);
  if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 80);
  return c;
}
}  // namespace

std::u16string OrdinalUpper(std::u16string_view s) {
  std::u16string out(s);
  for (auto& c : out) c = UpperChar(c);
  return out;
}

}  // namespace xlr
