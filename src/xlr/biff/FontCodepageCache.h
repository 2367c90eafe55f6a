// The code page of a BIFF5/7 cell's text, taken from the character set of the cell's
// font: a workbook in one code page may hold Japanese or Greek text in cells whose
// font says so. Only the encoding of the last character set is kept.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace xlr {

class TBiff8XFMap;
class TWorkbookGlobals;
class TXlrEncoding;

class TFontCodepageCache {
public:
  TFontCodepageCache(const TBiff8XFMap* xfMap, const TWorkbookGlobals& globals) : XFMap(xfMap), Globals(globals) {}

  // The font character set of the file's XF number xf; 0 for a number outside the map.
  int32_t GetCharSetFromXF(int32_t xf);
  // The encoding of the cell whose XF number is the word at offset of body; the
  // workbook's when the body is shorter. Fails naming the code page when this system
  // cannot provide it.
  const TXlrEncoding* FontCodePage(std::span<const uint8_t> body, size_t offset, const TXlrEncoding* workbookPage);
  // The code page of a font character set, or the workbook's for the others.
  static const TXlrEncoding* FontCodePageInternal(int32_t charSet, const TXlrEncoding* workbookPage);

  int32_t LastCharSet = -1;
  const TXlrEncoding* LastEncoding = nullptr;

private:
  const TBiff8XFMap* XFMap;
  const TWorkbookGlobals& Globals;
  std::vector<int32_t> XFCache;  // character set + 1 per XF; 0 = not looked up yet
};

}  // namespace xlr
