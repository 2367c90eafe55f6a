/*
 * Gives each TXlrParam its name for range-error messages, through a table kept in the enum's
 * order.
 */
#include "xlr/core/XlrConsts.h"

#include <iterator>

namespace xlr {

std::u16string TXlrParamRTTI(TXlrParam p) {
  static const char16_t* const names[] = {
      u"ActiveSheet", u"SheetFrom", u"SheetDest", u"SheetCount", u"CellMergedIndex", u"NamedRangeIndex",
      u"ImageIndex", u"ObjectIndex", u"CommentIndex", u"SourceSheet", u"HyperLinkIndex", u"OutlineLevel",
      u"IgnoreCase", u"AutoShapeIndex", u"ChartIndex", u"SeriesIndex", u"ConditionalFormatIndex",
      u"PercentOfUsedSheet", u"Level", u"PageScale", u"DataValidationIndex", u"FormatIndex", u"NumberOfThreads",
      u"Index", u"FirstSheetVisible", u"ScreenScaling", u"Position", u"SubchartPos", u"AxisIndex", u"Window",
      u"SheetIndex"};
  // The enum value is the table index, so the names must stay in the enum's order. A value outside
  // the table yields an empty text.
  const int i = static_cast<int>(p);
  return i >= 0 && static_cast<size_t>(i) < std::size(names) ? names[i] : u"";
}

}  // namespace xlr
