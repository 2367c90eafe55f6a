// Element and attribute-value names the .xlsx loader switches on, as their fixed
// SwitchHash values, and the walk over an element's children.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "xlr/core/XlrHash.h"
#include "xlr/ooxml/OpenXmlReader.h"

namespace xlr {

namespace XlsxNames {
#define XLSX_NAME(id) inline constexpr uint32_t id = SwitchHash(u## #id);
// Workbook part
XLSX_NAME(workbook)
XLSX_NAME(bookViews)
XLSX_NAME(workbookView)
XLSX_NAME(sheets)
XLSX_NAME(sheet)
XLSX_NAME(workbookPr)
XLSX_NAME(hidden)
XLSX_NAME(veryHidden)
XLSX_NAME(placeholders)
XLSX_NAME(none)
XLSX_NAME(always)
XLSX_NAME(never)
// Styles part
XLSX_NAME(styleSheet)
XLSX_NAME(numFmts)
XLSX_NAME(numFmt)
XLSX_NAME(fonts)
XLSX_NAME(font)
XLSX_NAME(fills)
XLSX_NAME(fill)
XLSX_NAME(borders)
XLSX_NAME(border)
XLSX_NAME(cellStyleXfs)
XLSX_NAME(cellXfs)
XLSX_NAME(cellStyles)
XLSX_NAME(cellStyle)
XLSX_NAME(colors)
XLSX_NAME(indexedColors)
XLSX_NAME(rgbColor)
XLSX_NAME(alignment)
XLSX_NAME(protection)
XLSX_NAME(general)
XLSX_NAME(left)
XLSX_NAME(center)
XLSX_NAME(right)
XLSX_NAME(justify)
XLSX_NAME(centerContinuous)
XLSX_NAME(distributed)
XLSX_NAME(top)
XLSX_NAME(bottom)
XLSX_NAME(color)
// Fonts and runs
XLSX_NAME(b)
XLSX_NAME(i)
XLSX_NAME(strike)
XLSX_NAME(condense)
XLSX_NAME(extend)
XLSX_NAME(outline)
XLSX_NAME(shadow)
XLSX_NAME(u)
XLSX_NAME(vertAlign)
XLSX_NAME(sz)
XLSX_NAME(name)
XLSX_NAME(rFont)
XLSX_NAME(family)
XLSX_NAME(charset)
XLSX_NAME(scheme)
XLSX_NAME(single)
XLSX_NAME(singleAccounting)
XLSX_NAME(doubleAccounting)
XLSX_NAME(subscript)
XLSX_NAME(superscript)
XLSX_NAME(major)
XLSX_NAME(minor)
// Shared strings and sheets
XLSX_NAME(sst)
XLSX_NAME(si)
XLSX_NAME(worksheet)
XLSX_NAME(chartsheet)
XLSX_NAME(dialogsheet)
XLSX_NAME(macrosheet)
XLSX_NAME(cols)
XLSX_NAME(col)
XLSX_NAME(sheetData)
XLSX_NAME(sheetFormatPr)
XLSX_NAME(row)
XLSX_NAME(str)
XLSX_NAME(inlineStr)
XLSX_NAME(array)
XLSX_NAME(dataTable)
XLSX_NAME(shared)
#undef XLSX_NAME
inline constexpr uint32_t double_ = SwitchHash(u"double");
}  // namespace XlsxNames

// Calls handle() at each child of the current element; each call must move past its
// child. The cursor ends after the element's end tag; an empty element has no children.
template <typename F>
void ForEachChild(TOpenXmlReader& cursor, F&& handle) {
  if (cursor.IsSimpleTag() || cursor.AtEndElement()) {
    cursor.NextTag();
    return;
  }
  const std::u16string rawName = cursor.RecordRawName();
  cursor.NextTag();
  while (!cursor.AtEndElement(rawName)) handle();
}

}  // namespace xlr
