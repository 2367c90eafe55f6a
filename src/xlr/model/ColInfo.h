// Formatting of a run of columns: width, XF, options (hidden, custom width, outline level).
#pragma once

#include <cstdint>
#include <memory>

#include "xlr/model/RleList.h"

namespace xlr {

class TColInfo : public TRleItem {
public:
  // When keepCustomWidth is false, the custom-width bit (bit 1) of the options is set.
  TColInfo(int32_t firstCol, int32_t lastCol, int32_t width, int32_t xf, int32_t options, bool keepCustomWidth)
      : TRleItem(firstCol, lastCol), FWidth(width), XF(xf), FOptions(keepCustomWidth ? options : (options | 2)) {}

  bool IsEqual(const TRleItem& other) const override;
  std::unique_ptr<TRleItem> Clone() const override { return std::make_unique<TColInfo>(*this); }

  int32_t Width() const { return FWidth; }
  void SetWidth(int32_t w) { FWidth = w; }
  int32_t Options() const { return FOptions; }
  void SetOptions(int32_t o) { FOptions = o; }
  bool Get_IsHidden() const { return (FOptions & 1) != 0; }
  bool IsHidden() const { return Get_IsHidden(); }
  // Default width: no custom width and the width of 8 characters.
  bool IsDefW() const { return (FOptions & 2) == 0 && FWidth == 2340; }
  int32_t GetColOutlineLevel() const { return (FOptions >> 8) & 7; }
  void SetColOutlineLevel(int32_t level) { FOptions = (FOptions & ~0x700) | ((level & 7) << 8); }
  void ChangeStandardWidth(int32_t newStandardWidth, bool apply);

  int32_t FWidth;   // 1/256 of the width of a character of the default font
  int32_t XF;
  int32_t FOptions;
};

}  // namespace xlr
