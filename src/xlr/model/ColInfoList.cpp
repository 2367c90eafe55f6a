/*
 * Fills and queries a sheet's column runs: BIFF8 COLINFO records become TColInfo runs, and the
 * default width converts between a character count and 1/256-character units.
 */
#include "xlr/model/ColInfoList.h"

#include <cmath>

#include "xlr/model/Biff8XFMap.h"
#include "xlr/model/ColInfoRecord.h"

namespace xlr {

int32_t TColInfoRecord::Get_XF() const {
  int32_t xf = GetWord(6);
  return XFMap ? XFMap->GetCellXF2007(xf) : xf;
}

void TColInfoList::Clear() {
  DefColWidthChars = -1;
  DefColWidthChars256 = -1;
  FColumns.Clear();
}

void TColInfoList::AddBiff8Record(const TColInfoRecord& record) {
  int32_t first = record.Get_FirstColumn();
  int32_t last = record.Get_LastColumn();
  if (last > 254) last = MaxColumns;  // 255, the last BIFF8 column, reaches the end of the sheet
  if (first < 0 || last > MaxColumns || last < first) return;
  FColumns.Add(std::make_unique<TColInfo>(first, last, record.Get_Width(), record.Get_XF(), record.Get_Options(),
                                          DefColWidthChars256 < 0));
}

int32_t TColInfoList::Get_DefColWidth() const {
  if (IsDialog) return 256;
  if (UsesStdWidth256()) return DefColWidthChars256;
  int32_t n = DefColWidthChars < 0 ? 8 : DefColWidthChars;
  if (n == 8) return 2340;
  if (n == 10) return 2925;
  // Example: 9 characters give (9 + 0.43) * 256 * 1.09 = 2631.35, rounded to 2631.
  return static_cast<int32_t>(std::nearbyint((n + 0.43) * 256 * 1.09));
}

void TColInfoList::Set_DefColWidth(int32_t width) {
  // With standard width allowed, each column takes the new width unless its custom-width bit is
  // set, and the exact width is kept in DefColWidthChars256.
  if (AllowStandardWidth) {
    DefColWidthChars = 8;
    for (int32_t i = 0; i < Get_Count(); i++) ColumnAtPos(i)->ChangeStandardWidth(width, true);
    DefColWidthChars256 = width;
  } else {
    DefColWidthChars256 = -1;
    if (width == 2340) DefColWidthChars = 8;
    else if (width == 2925) DefColWidthChars = 10;
    else DefColWidthChars = static_cast<int32_t>(std::nearbyint(width / 256.0 / 1.09 - 0.43));
  }
}

int32_t TColInfoList::Get_ColCount() const {
  int32_t n = Get_Count();
  if (n == 0) return 0;
  int32_t last = FColumns.AtPos(n - 1)->LastCol;
  if (last + 1 < MaxColumns) return last + 1;
  // With runs 0-3 and 10-16383, the last run reaches the end and is skipped, so the count is 4.
  if (n == 1) return 0;
  return FColumns.AtPos(n - 2)->LastCol + 1;
}

}  // namespace xlr
