// FONT (0x0031): the body as the reader decodes it (TFontDat) and the stored
// record (TFontRecord) with its conversion to and from TXlrFont.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "xlr/model/BaseRecord.h"
#include "xlr/model/ColorIndexCache.h"
#include "xlr/model/StrOps.h"
#include "xlr/model/XlrFont.h"

namespace xlr {

class TFontRecordList;

// A bounds-checked view of a FONT body.
class TFontDat {
public:
  static constexpr int32_t StaticLength = 14;
  explicit TFontDat(std::span<const uint8_t> data) : Data(data) {}

  uint16_t Height() const { return R().U16(0); }
  uint16_t GrBit() const { return R().U16(2); }
  uint16_t ColorIndex() const { return R().U16(4); }
  uint16_t BoldStyle() const { return R().U16(6); }
  uint16_t SuperSub() const { return R().U16(8); }
  uint8_t Underline() const { return R().U8(10); }
  uint8_t Family() const { return R().U8(11); }
  uint8_t CharSet() const { return R().U8(12); }
  uint8_t Reserved() const { return R().U8(13); }
  bool Reserved1() const { return (GrBit() & 1) != 0; }

  TXlrFontStyles GetStyle() const;
  TXlrUnderline GetUnderline() const;
  // Without a decoder the BIFF8 short string at 14, else the BIFF5 string at 14.
  std::u16string GetName(const TTextDecoder& encoding) const;

  std::span<const uint8_t> Data;

private:
  TSpanReader R() const { return TSpanReader(Data); }
};

class TFontRecord : public TBaseRecord {
public:
  // From a FONT body (binary loaders; BIFF5/7 and older pass their code page).
  TFontRecord(int32_t id, const TTextDecoder& encoding, std::span<const uint8_t> body);
  explicit TFontRecord(const TXlrFont& font, bool reuse = true);

  std::unique_ptr<TBaseRecord> DoCopyTo(const TSheetInfo* info) const override;
  int32_t Get_GetId() const override { return Id; }
  int64_t TotalSize() const override { return 0; }
  int64_t TotalSizeNoHeaders() const override { return 0; }

  TXlrFont XlrFont() const { return TXlrFont(FName, FSize20, FColor, FStyle, FUnderline, FFamily, FCharSet, FScheme); }
  bool SameFont(const TFontRecord& o) const;
  bool SameFont(const TXlrFont& f) const;
  bool Equals(const TFontRecord& o) const { return SameFont(o); }
  int32_t GetHashCode() const { return XlrFont().GetHashCode(); }
  // Both drop the list's font cache first.
  void SetColor(TFontRecordList* list, const TExcelColor& color);
  void SetScheme(TFontRecordList* list, TFontScheme scheme);

  int32_t Id = 0x0031;
  std::u16string FName;
  int32_t FSize20 = 0;
  TExcelColor FColor;
  TXlrFontStyles FStyle;
  TXlrUnderline FUnderline = TXlrUnderline::None;
  uint8_t FFamily = 0;
  uint8_t FCharSet = 0;
  TFontScheme FScheme = TFontScheme::None;
  bool Reserved1 = false;
  uint8_t Reserved = 0;
  bool Reuse = true;
  int32_t CopiedTo = -1;
  TColorIndexCache FontColor;
};

}  // namespace xlr
