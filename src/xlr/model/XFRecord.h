// XF (0x00E0): one cell format or named style. Borders and fills live in the
// workbook's shared tables; the record holds their indexes.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "xlr/model/BaseRecord.h"
#include "xlr/model/ColorIndexCache.h"
#include "xlr/model/LinkedStyle.h"
#include "xlr/model/XlrCellAlignment.h"
#include "xlr/model/XlrFormat.h"

namespace xlr {

class TBiff8XFMap;
class TBorderList;
class TPatternList;
class TFontRecordList;
class TFormatRecordList;
class TStyleRecordList;
class TXFRecordList;
class TXFExtRecord;
class TWorkbookGlobals;

// A bounds-checked view of an XF body (BIFF8 20 bytes, BIFF5 16 bytes).
struct TXFDat {
  std::span<const uint8_t> Data;
  TSpanReader R() const { return TSpanReader(Data); }
  uint16_t Font() const { return R().U16(0); }
  uint16_t Format() const { return R().U16(2); }
  uint16_t Options4() const { return R().U16(4); }
  uint16_t Options6() const { return R().U16(6); }
  uint16_t Options8() const { return R().U16(8); }
  uint16_t Options10() const { return R().U16(10); }
  uint16_t Options12() const { return R().U16(12); }
  uint32_t Options14() const { return R().U32(14); }
  uint16_t Options18() const { return R().U16(18); }
  bool IsStyle() const { return (Options4() & 4) != 0; }
  int32_t Parent() const { return Options4() >> 4; }
  int32_t HAlign() const { return Options6() & 7; }
  int32_t VAlign() const { return (Options6() >> 4) & 7; }
  int32_t CellPattern() const { return static_cast<int32_t>(Options14() >> 26) & 0x3F; }
  int32_t CellFgColorIndex() const { return Options18() & 0x7F; }
  int32_t CellBgColorIndex() const { return (Options18() >> 7) & 0x7F; }
  int32_t CellPattern95() const { return Options10() & 0x3F; }
  int32_t CellFgColorIndex95() const { return Options8() & 0x7F; }
  int32_t CellBgColorIndex95() const { return (Options8() >> 7) & 0x7F; }
  int32_t DiagonalStyle() const { return (Options12() >> 14) & 3; }
  int32_t GetBorderStyle(size_t offset, int shift) const { return (R().U8(offset) >> shift) & 0xF; }
  int32_t GetBorderStyle95(size_t offset, int shift) const { return (R().U16(offset) >> shift) & 7; }
  int32_t GetBorderColorIndex(size_t offset, int shift) const { return (R().U16(offset) >> shift) & 0x7F; }
  int32_t GetBorderStyleExt(size_t offset, int shift) const { return static_cast<int32_t>(R().U32(offset) >> shift) & 0xF; }
  int32_t GetBorderColorIndexExt(size_t offset, int shift) const { return static_cast<int32_t>(R().U32(offset) >> shift) & 0x7F; }
};

class TXFRecord : public TBaseRecord {
public:
  static constexpr int32_t NoParent = 0xFFF;

  // From a BIFF8 XF body.
  static std::unique_ptr<TXFRecord> CreateBiff8(int32_t id, const TBiff8XFMap* xfMap, TPatternList& patterns,
                                                TBorderList& borders, std::span<const uint8_t> body);
  // From a BIFF5/7 XF body (older bodies are converted to this layout by their loader).
  static std::unique_ptr<TXFRecord> CreateBiff5(int32_t id, const TBiff8XFMap* xfMap, TPatternList& patterns,
                                                TBorderList& borders, std::span<const uint8_t> body);
  // From package attributes; borders and fill are indexes the caller already has.
  TXFRecord(int32_t fontIndex, const TLinkedStyle& linkedStyle, bool sxButton, uint8_t indent, uint8_t readingOrder,
            uint8_t rotation, bool lotusPrefix, bool shrinkToFit, bool wrapText, bool hidden, bool locked,
            TVXlrAlignment vAlignment, THXlrAlignment hAlignment, int32_t parent, bool isStyle, int32_t borders,
            int32_t fillPattern, int32_t numberFormat);
  // An XF made from a format; fonts, number formats, borders and fills are added
  // to the workbook's tables. With replaceFirstFont, font 0 becomes the format's font.
  static std::unique_ptr<TXFRecord> CreateFromFormat(const TXlrFormat& format, bool replaceFirstFont,
                                                     TWorkbookGlobals& globals, bool addMissingStyle);
  TXFRecord() { Init(0x00E0); }

  std::unique_ptr<TBaseRecord> DoCopyTo(const TSheetInfo* info) const override;
  int32_t Get_GetId() const override { return Id; }
  int64_t TotalSize() const override { return 0; }
  int64_t TotalSizeNoHeaders() const override { return 0; }

  // The format as the reading interface answers it.
  TXlrFormat XlrFormat(const TStyleRecordList& styles, const TFontRecordList& fonts, const TPatternList& patterns,
                       const TBorderList& borders, const TFormatRecordList& formats) const;
  // The font position: indexes from 4 on move down one; outside the list gives 0.
  int32_t GetActualFontIndex(const TFontRecordList& fonts) const;
  // Applies an XFEXT record (true colours, gradient, font colour and scheme, indent).
  void AddExt(const TXFExtRecord& ext, TFontRecordList& fonts, TBorderList& borders, TPatternList& patterns);

  bool Equals(const TXFRecord& o) const;
  int32_t GetHashCode() const;

  int32_t FontIndex() const { return FFontIndex; }
  int32_t FormatIndex() const { return NumberFormat; }
  int32_t Borders() const { return FBorders; }
  int32_t FillPattern() const { return FFillPattern; }
  bool IsStyle() const { return FIsStyle; }
  int32_t Parent() const { return FParent; }
  const TLinkedStyle& LinkedStyle() const { return FLinkedStyle; }

  int32_t Id = 0x00E0;
  int32_t FFontIndex = 0;
  int32_t FBorders = 0;
  int32_t FFillPattern = 0;
  int32_t NumberFormat = 0;
  bool F123Prefix = false, FMergeCell = false, FSxButton = false;
  TLinkedStyle FLinkedStyle;
  bool FIsStyle = false;
  int32_t FParent = 0;
  // Filled by a const method on first use: like its workbook, a record belongs to one
  // thread at a time.
  mutable int32_t CachedHashCode = 0;
  TColorIndexCache FgColor, BgColor, BLeft, BTop, BRight, BBottom, BDiag;
  TXlrCellAlignment FAlignment;
  TXlrProtection FProtection;

private:
  void Init(int32_t id);
  void LoadFromBiff8(std::span<const uint8_t> body, TBorderList& borders, const TBiff8XFMap* xfMap, TPatternList& patterns);
  void LoadFromBiff5(std::span<const uint8_t> body, TBorderList& borders, const TBiff8XFMap* xfMap, TPatternList& patterns);
};

// The automatic colour kinds that stand for automatic fill colours of a pattern.
TAutomaticColor GetDefaultBgAutoColor(TXlrPatternStyle pattern);
TAutomaticColor GetDefaultFgAutoColor(TXlrPatternStyle pattern);

}  // namespace xlr
