/*
 * Turns FONT bodies into font records and back into TXlrFont values, and keeps the workbook font
 * list's lookup cache. TFontDat reads fixed fields from the body, TFontRecord copies them into its
 * F-fields, and XlrFont and SameFont rebuild or compare the font from those same fields. The list
 * maps font indexes to positions around the missing index 4. AddFont looks fonts up in a cache
 * built on first use from reusable records. OnAdd and OnDelete keep that cache current or drop it,
 * and SetColor, SetScheme and ReplaceFont drop it before changing a record.
 */
#include "xlr/model/FontRecord.h"

#include "xlr/model/FontRecordList.h"

namespace xlr {

TXlrFontStyles TFontDat::GetStyle() const {
  TXlrFontStyles s;
  // Only weight 700 counts as bold; any other weight adds no bold flag.
  if (BoldStyle() == 700) s.Include(TXlrFontStyle::Bold);
  uint16_t g = GrBit();
  // Each grbit bit from 0x02 to 0x80, except 0x04, maps to one style; bit 0 is kept apart as
  // Reserved1.
  if (g & 0x02) s.Include(TXlrFontStyle::Italic);
  if (g & 0x08) s.Include(TXlrFontStyle::StrikeOut);
  if (g & 0x10) s.Include(TXlrFontStyle::Outline);
  if (g & 0x20) s.Include(TXlrFontStyle::Shadow);
  if (g & 0x40) s.Include(TXlrFontStyle::Condense);
  if (g & 0x80) s.Include(TXlrFontStyle::Extend);
  uint16_t ss = SuperSub();
  // 1 is superscript and 2 subscript; any other value adds neither.
  if (ss == 1) s.Include(TXlrFontStyle::Superscript);
  else if (ss == 2) s.Include(TXlrFontStyle::Subscript);
  return s;
}

TXlrUnderline TFontDat::GetUnderline() const {
  switch (Underline()) {
    case 0x01: return TXlrUnderline::Single;
    case 0x02: return TXlrUnderline::Double;
    case 0x21: return TXlrUnderline::SingleAccounting;
    case 0x22: return TXlrUnderline::DoubleAccounting;
    // Any other code, including 0, reads as no underline.
    default: return TXlrUnderline::None;
  }
}

std::u16string TFontDat::GetName(const TTextDecoder& encoding) const {
  if (encoding) return StrOps::GetBiff5String(false, Data, StaticLength, encoding);
  size_t n;
  return StrOps::GetSimpleString(false, Data, StaticLength, n);
}

TFontRecord::TFontRecord(int32_t id, const TTextDecoder& encoding, std::span<const uint8_t> body) : Id(id) {
  TFontDat d(body);
  FName = d.GetName(encoding);
  FSize20 = d.Height();
  // The stored colour is a palette index, turned into a colour here.
  FColor = TExcelColor::FromBiff8ColorIndex(d.ColorIndex());
  FStyle = d.GetStyle();
  FUnderline = d.GetUnderline();
  FFamily = d.Family();
  FCharSet = d.CharSet();
  Reserved1 = d.Reserved1();
  Reserved = d.Reserved();
}

// Reserved fields, Id and the cached colour index keep their defaults; DoCopyTo sets them
// afterwards when copying.
TFontRecord::TFontRecord(const TXlrFont& font, bool reuse)
    : FName(font.FName), FSize20(font.FSize20), FColor(font.FColor), FStyle(font.FStyle), FUnderline(font.FUnderline),
      FFamily(font.FFamily), FCharSet(font.FCharSet), FScheme(font.FScheme), Reuse(reuse) {}

// The copy is rebuilt from the font values, then given the id, reserved fields and cached colour
// index by hand; CopiedTo stays -1.
std::unique_ptr<TBaseRecord> TFontRecord::DoCopyTo(const TSheetInfo*) const {
  auto r = std::make_unique<TFontRecord>(XlrFont(), Reuse);
  r->Id = Id;
  r->Reserved1 = Reserved1;
  r->Reserved = Reserved;
  r->FontColor = FontColor;
  return r;
}

namespace {
// A record and a font keep the same fields under the same names.
template <class TA, class TB>
bool SameFields(const TA& a, const TB& b) {
  // Id, the reserved fields and Reuse are not compared, so records differing only in them count as
  // the same font.
  return a.FName == b.FName && a.FSize20 == b.FSize20 && a.FColor == b.FColor && a.FStyle == b.FStyle &&
         a.FUnderline == b.FUnderline && a.FFamily == b.FFamily && a.FCharSet == b.FCharSet && a.FScheme == b.FScheme;
}
}  // namespace

bool TFontRecord::SameFont(const TFontRecord& o) const { return SameFields(*this, o); }

bool TFontRecord::SameFont(const TXlrFont& f) const { return SameFields(*this, f); }

void TFontRecord::SetColor(TFontRecordList* list, const TExcelColor& color) {
  // The cache keys records by their font values, so an entry would sit under a stale hash if the
  // cache were kept.
  if (list) list->InvalidateCache();
  FColor = color;
}

void TFontRecord::SetScheme(TFontRecordList* list, TFontScheme scheme) {
  if (list) list->InvalidateCache();
  FScheme = scheme;
}

// ---------------------------------------------------------------- list

int32_t TFontRecordList::PositionOf(int32_t index) const {
  // Index 4 and out-of-range indexes fall back to position 0: index 3 gives 3, 5 gives 4, 4 gives
  // 0.
  int32_t p = index == 4 ? 0 : (index > 4 ? index - 1 : index);
  return (p < 0 || p >= Get_Count()) ? 0 : p;
}

TXlrFont TFontRecordList::GetFont(int32_t index) const {
  if (Get_Count() == 0) return TXlrFont::Create();
  return FList[static_cast<size_t>(PositionOf(index))]->XlrFont();
}

TFontRecord* TFontRecordList::GetFontRecord(int32_t index) const { return Get_Item(PositionOf(index)); }

void TFontRecordList::ReplaceFont(int32_t position, const TXlrFont& font) {
  // A position outside the list appends instead, so the font lands at the end rather than at that
  // position.
  if (position < 0 || position >= Get_Count()) {
    Add(std::make_unique<TFontRecord>(font));
    return;
  }
  // Dropped before the fields change, since the cache hashes records by value.
  InvalidateCache();
  TFontRecord& r = *FList[static_cast<size_t>(position)];
  r.FName = font.FName;
  r.FSize20 = font.FSize20;
  r.FColor = font.FColor;
  r.FStyle = font.FStyle;
  r.FUnderline = font.FUnderline;
  r.FFamily = font.FFamily;
  r.FCharSet = font.FCharSet;
  r.FScheme = font.FScheme;
}

void TFontRecordList::CacheFonts() {
  FCachedFonts = std::make_unique<TCache>();
  FCachedFonts->reserve(static_cast<size_t>(Get_Count()) + 8);
  // From the last to the first, so that among equal fonts the lowest index wins.
  for (int32_t p = Get_Count() - 1; p >= 0; p--) {
    const TFontRecord* r = FList[static_cast<size_t>(p)].get();
    // Records with Reuse false are left out, so AddFont never hands back their index.
    if (r->Reuse) (*FCachedFonts)[r] = IndexOfPosition(p);
  }
}

int32_t TFontRecordList::AddFont(const TXlrFont& font) {
  if (!FCachedFonts) CacheFonts();
  auto it = FCachedFonts->find(font);
  if (it != FCachedFonts->end()) return it->second;
  int32_t count = Get_Count();
  Add(std::make_unique<TFontRecord>(font));
  // The new record sits at the old count: with 4 records, position 4 has index 5.
  return IndexOfPosition(count);
}

void TFontRecordList::OnAdd(TFontRecord* record, int32_t index) {
  // Without a cache there is nothing to keep; AddFont rebuilds it from the list.
  if (!FCachedFonts || !record->Reuse) return;
  int32_t fontIndex = IndexOfPosition(index);
  auto it = FCachedFonts->find(record);
  if (it == FCachedFonts->end()) FCachedFonts->emplace(record, fontIndex);
  else if (it->second > fontIndex) {
    FCachedFonts->erase(it);
    FCachedFonts->emplace(record, fontIndex);
  }
}

void TFontRecordList::OnDelete(TFontRecord* record, int32_t index) {
  if (!FCachedFonts || !record->Reuse) return;
  auto it = FCachedFonts->find(record);
  // Dropping the whole cache lets the next AddFont rebuild it and find any other equal record.
  if (it != FCachedFonts->end() && it->second == IndexOfPosition(index)) FCachedFonts.reset();
}

}  // namespace xlr
