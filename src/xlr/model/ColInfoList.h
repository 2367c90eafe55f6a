// The column formatting of a sheet as runs of equal columns.
#pragma once

#include <cstdint>
#include <memory>

#include "xlr/model/ColInfo.h"
#include "xlr/model/RleList.h"

namespace xlr {

class TColInfoRecord;
class TWorkbookGlobals;

class TColInfoList {
public:
  static constexpr int32_t MaxColumns = 16384;  // one past the last column of the sheet

  explicit TColInfoList(TWorkbookGlobals* globals, bool allowStandardWidth = true)
      : FColumns(MaxColumns), FWorkbookGlobals(globals), AllowStandardWidth(allowStandardWidth) {}

  void Clear();
  // A COLINFO run: a last column past 254 reaches the end of the sheet; reversed
  // or out-of-range records are ignored.
  void AddBiff8Record(const TColInfoRecord& record);
  void AddCol(std::unique_ptr<TColInfo> colInfo) { FColumns.Add(std::move(colInfo)); }

  TColInfo* ColumnAtPos(int32_t i) const { return static_cast<TColInfo*>(FColumns.AtPos(i)); }
  TColInfo* ColumnAtCol(int32_t col) const { return static_cast<TColInfo*>(FColumns.AtCol(col)); }
  int32_t Get_Count() const { return FColumns.Count(); }
  int32_t Get_LastCol() const { return Get_Count() == 0 ? 0 : FColumns.AtPos(Get_Count() - 1)->LastCol; }
  bool UsesStdWidth256() const { return AllowStandardWidth && DefColWidthChars256 >= 0; }
  // Default width in 1/256 of a character.
  int32_t Get_DefColWidth() const;
  void Set_DefColWidth(int32_t width);
  // Columns that formatting adds to the used column count (a run to the sheet's
  // end does not count).
  int32_t Get_ColCount() const;

  TRleList FColumns;
  TWorkbookGlobals* FWorkbookGlobals;
  int32_t DefColWidthChars = 8;
  int32_t DefColWidthChars256 = -1;
  bool AllowStandardWidth;
  bool IsDialog = false;
};

}  // namespace xlr
