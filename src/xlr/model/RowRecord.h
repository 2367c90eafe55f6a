// ROW (0x0208): height, options and format of one row.
#pragma once

#include <cstdint>
#include <span>

#include "xlr/model/CellRecord.h"
#include "xlr/model/RowValues.h"

namespace xlr {

class TBiff8XFMap;

class TRowRecord : public TBaseRowColRecord {
public:
  static constexpr int32_t MaxRowHeight = 8190;

  // From a BIFF8 ROW body; with a map the XF becomes a cell XF position.
  TRowRecord(std::span<const uint8_t> body, const TBiff8XFMap* xfMap);
  // From values (package rows).
  explicit TRowRecord(const TRowValues& v);
  // A default row.
  TRowRecord(int32_t height, bool automatic);

  int32_t Get_GetId() const override { return 0x0208; }

  bool IsAutoHeight() const { return (OptionFlags1 & 0x40) == 0; }
  bool IsCollapsed() const { return (OptionFlags1 & 0x10) != 0; }
  bool IsHidden() const { return (OptionFlags1 & 0x20) != 0; }
  bool IsFormatted() const { return (OptionFlags1 & 0x80) != 0; }
  int32_t GetOptions() const { return OptionFlags1 | 0x100; }
  void SetOptions(int32_t options) { OptionFlags1 = static_cast<uint8_t>(options); }
  int32_t GetRowOutlineLevel() const { return OptionFlags1 & 7; }
  void SetRowOutlineLevel(int32_t level) { OptionFlags1 = static_cast<uint8_t>((OptionFlags1 & ~7) | (level & 7)); }
  int32_t Get_XF() const { return IsFormatted() ? FXF : 0; }
  void Set_XF(int32_t xf) {
    OptionFlags1 |= 0x80;
    FXF = xf;
  }
  int32_t Get_Height() const { return FHeight; }
  void Set_Height(int32_t height) { FHeight = static_cast<uint16_t>(height < 0 ? 0 : (height > MaxRowHeight ? MaxRowHeight : height)); }
  void ManualHeight() { OptionFlags1 |= 0x40; }
  void AutoHeight() { OptionFlags1 &= static_cast<uint8_t>(~0x40); }
  void Hide(bool hidden) {
    if (hidden) OptionFlags1 |= 0x20;
    else OptionFlags1 &= static_cast<uint8_t>(~0x20);
  }
  bool Get_ThickTop() const { return ThickTop; }
  bool Get_ThickBottom() const { return ThickBottom; }
  bool Get_Phonetic() const { return Phonetic; }
  // Whether the row differs from a default row of that height and hidden state.
  bool IsModified(int32_t defaultHeight, bool defaultHidden) const;

  uint8_t OptionFlags1 = 0;
  int32_t FXF = 0;
  bool ThickTop = false, ThickBottom = false, Phonetic = false, MarkForAutofit = false, HasMergedCell = false;
  uint16_t FHeight = 0;
  uint16_t Reserved = 0;
};

}  // namespace xlr
