/*
 * Finds the encoding of a BIFF5/7 cell's text from its XF number, going XF to font character set
 * to encoding. GetCharSetFromXF keeps one cached character set per XF, looked up through the XF
 * map and the globals' cell or style formats. FontCodePage reads the XF word from the record body
 * and reuses the last real font encoding when the character set repeats. FontCodePageInternal maps
 * a character set to a code page, or falls back to the workbook's page.
 */
#include "xlr/biff/FontCodepageCache.h"

#include "xlr/core/SpanReader.h"
#include "xlr/core/XlrEncoding.h"
#include "xlr/model/Biff8XFMap.h"
#include "xlr/model/WorkbookGlobals.h"
#include "xlr/model/XlrFormat.h"

namespace xlr {

int32_t TFontCodepageCache::GetCharSetFromXF(int32_t xf) {
  if (!XFMap || xf < 0 || xf >= XFMap->MapCount()) return 0;
  // The cache only grows, up to the map's current count, so entries already looked up are kept;
  // new entries start at 0, meaning not yet looked up.
  if (XFCache.size() < static_cast<size_t>(XFMap->MapCount())) XFCache.resize(static_cast<size_t>(XFMap->MapCount()), 0);
  int32_t& cached = XFCache[static_cast<size_t>(xf)];
  if (cached == 0) {
    bool isStyle = false;
    const int32_t xf2007 = XFMap->GetXF2007(xf, isStyle);
    const TXlrFormat format = isStyle ? Globals.GetStyleFormat(xf2007) : Globals.GetCellFormat(xf2007);
    // Stored one higher so that a character set of 0 is still cached: set 0 is stored as 1 and
    // returned as 1 - 1 = 0.
    cached = format.Font.CharSet() + 1;
  }
  return cached - 1;
}

const TXlrEncoding* TFontCodepageCache::FontCodePage(std::span<const uint8_t> body, size_t offset,
                                                     const TXlrEncoding* workbookPage) {
  TSpanReader r(body);
  if (!r.Has(offset, 2)) return workbookPage;
  const int32_t charSet = GetCharSetFromXF(r.U16(offset));
  // LastCharSet starts at -1, so the first call always goes on to the lookup.
  if (charSet == LastCharSet) return LastEncoding;
  const TXlrEncoding* encoding = FontCodePageInternal(charSet, workbookPage);
  // Character sets without a page of their own follow the workbook's page, which a
  // CODEPAGE record may still change: only real font pages are kept.
  if (encoding != workbookPage) {
    LastEncoding = encoding;
    LastCharSet = charSet;
  }
  return encoding;
}

const TXlrEncoding* TFontCodepageCache::FontCodePageInternal(int32_t charSet, const TXlrEncoding* workbookPage) {
  int codePage = 0;
  switch (charSet) {
    case 128: codePage = 932; break;
    case 129: codePage = 949; break;
    case 134: codePage = 936; break;
    case 136: codePage = 950; break;
    case 161: codePage = 1253; break;
    case 162: codePage = 1254; break;
    case 177: codePage = 1255; break;
    case 178: codePage = 1256; break;
    case 186: codePage = 1257; break;
    case 204: codePage = 1251; break;
    case 238: codePage = 1250; break;
    default: return workbookPage;
  }
  // Raises when the system cannot provide this code page.
  return &TXlrEncoding::GetEncodingOrThrow(codePage);
}

}  // namespace xlr
