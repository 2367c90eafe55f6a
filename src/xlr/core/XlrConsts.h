// Worksheet limits and the parameter names that range checks report.
#pragma once

#include <cstdint>
#include <string>

namespace xlr {

enum class TExcelVersion : int { v2007 = 0, v97_2003 = 1 };

struct TXlrConsts {
  // Which limits apply: fixed, so that no thread can change them under another.
  static constexpr TExcelVersion ExcelVersion = TExcelVersion::v2007;
  // When true, 0xFFFF rows and 255 columns of BIFF8 references are kept as they are.
  static constexpr bool KeepMaxRowsAndColumnsWhenUpdating = false;

  static constexpr int32_t Get_Max_Rows() { return ExcelVersion == TExcelVersion::v2007 ? 0xFFFFF : 0xFFFF; }
  static constexpr int32_t Get_MaxRowCount() { return Get_Max_Rows() + 1; }
  static constexpr int32_t Get_Max_Columns() { return ExcelVersion == TExcelVersion::v2007 ? 0x3FFF : 0xFF; }
  static constexpr int32_t Get_MaxColCount() { return Get_Max_Columns() + 1; }
  static constexpr int32_t Get_Max_LettersInColumnName() { return ExcelVersion == TExcelVersion::v2007 ? 3 : 2; }
  static constexpr int32_t Get_Max_FormulaLen2007() { return 8192; }
  static constexpr int32_t Get_Max_FormulaLen97_2003() { return 1024; }
  static constexpr int32_t Get_Max_FormulaLen() {
    return ExcelVersion == TExcelVersion::v2007 ? Get_Max_FormulaLen2007() : Get_Max_FormulaLen97_2003();
  }
  static constexpr int32_t Get_Max_FormulaStringConstant() { return 255; }
  static constexpr int32_t Get_Max_DvErrorTitleLen() { return 32; }
  static constexpr int32_t Get_Max_DvInputTitleLen() { return 32; }
  static constexpr int32_t Get_Max_DvErrorTextLen() { return 225; }
  static constexpr int32_t Get_Max_DvInputTextLen() { return 255; }
  static constexpr int32_t Get_Max_CommentAuthor() { return 54; }
  static constexpr int32_t Get_Max_ChartSeries() { return 255; }
  static constexpr int32_t Get_MaxRowHeight() { return 8190; }
  static constexpr int32_t Get_Min_FontSize() { return 1; }
  static constexpr int32_t Get_Max_FontSize() { return 409; }
};

enum class TXlrParam : int {
  ActiveSheet = 0, SheetFrom, SheetDest, SheetCount, CellMergedIndex, NamedRangeIndex, ImageIndex, ObjectIndex,
  CommentIndex, SourceSheet, HyperLinkIndex, OutlineLevel, IgnoreCase, AutoShapeIndex, ChartIndex, SeriesIndex,
  ConditionalFormatIndex, PercentOfUsedSheet, Level, PageScale, DataValidationIndex, FormatIndex, NumberOfThreads,
  Index, FirstSheetVisible, ScreenScaling, Position, SubchartPos, AxisIndex, Window, SheetIndex,
};

// The name of a parameter for the range messages; empty for unknown values.
std::u16string TXlrParamRTTI(TXlrParam p);

}  // namespace xlr
