/*
 * Builds XF records from BIFF8 or BIFF5 bodies, from explicit attributes or by copying, turns them
 * into format values and applies XFEXT extensions to them. Loading decodes the bit-packed body
 * through TXFDat, adds the border set and fill to the shared TBorderList and TPatternList, and
 * keeps only the indexes those lists return; XlrFormat later resolves the indexes and clones the
 * entries. AddExt runs on a loaded record: it edits copies of the record's border and fill, saves
 * each indexed colour it overwrites in a TColorIndexCache field, and stores the results through
 * AddOrReplace. GetHashCode caches its result, and AddExt clears that cache.
 */
#include "xlr/model/XFRecord.h"

#include "xlr/core/ValueHash.h"
#include "xlr/model/Biff8XFMap.h"
#include "xlr/model/BorderList.h"
#include "xlr/model/FontRecordList.h"
#include "xlr/model/FormatRecordList.h"
#include "xlr/model/StyleRecordList.h"
#include "xlr/model/XFExtRecord.h"

namespace xlr {

namespace {
// Turns a 7-bit palette index read from the body into an indexed colour.
TExcelColor Idx(int32_t i) { return TExcelColor::FromBiff8ColorIndex(i); }

// Reads six consecutive bits from firstBit in the order number format, font, alignment, border,
// fill, protection. Example: BIFF8 passes Options8 with firstBit 10, so a clear bit 10 gives
// FLinkedNumericFormat true and a set bit 15 gives FLinkedProtection false.
void SetLinked(TLinkedStyle& l, uint32_t flags, int firstBit) {
  // Each linked flag is the negation of its differs-from-parent bit.
  l.FAutomaticChoose = false;
  l.FLinkedNumericFormat = !((flags >> (firstBit + 0)) & 1);
  l.FLinkedFont = !((flags >> (firstBit + 1)) & 1);
  l.FLinkedAlignment = !((flags >> (firstBit + 2)) & 1);
  l.FLinkedBorder = !((flags >> (firstBit + 3)) & 1);
  l.FLinkedFill = !((flags >> (firstBit + 4)) & 1);
  l.FLinkedProtection = !((flags >> (firstBit + 5)) & 1);
}
}  // namespace

// Every constructor shown runs this, so the linked style always starts from its Create defaults
// with automatic choice off.
void TXFRecord::Init(int32_t id) {
  Id = id;
  FLinkedStyle = TLinkedStyle::Create();
  FLinkedStyle.FAutomaticChoose = false;
}

std::unique_ptr<TXFRecord> TXFRecord::CreateBiff8(int32_t id, const TBiff8XFMap* xfMap, TPatternList& patterns,
                                                  TBorderList& borders, std::span<const uint8_t> body) {
  auto r = std::make_unique<TXFRecord>();
  // The default constructor already ran Init with 0x00E0; this call replaces the id with the one
  // supplied.
  r->Init(id);
  // Loading adds this XF's border set and fill to the shared lists as a side effect.
  r->LoadFromBiff8(body, borders, xfMap, patterns);
  return r;
}

std::unique_ptr<TXFRecord> TXFRecord::CreateBiff5(int32_t id, const TBiff8XFMap* xfMap, TPatternList& patterns,
                                                  TBorderList& borders, std::span<const uint8_t> body) {
  auto r = std::make_unique<TXFRecord>();
  r->Init(id);
  r->LoadFromBiff5(body, borders, xfMap, patterns);
  return r;
}

// Border and fill indexes are stored as given, without being checked against the lists.
TXFRecord::TXFRecord(int32_t fontIndex, const TLinkedStyle& linkedStyle, bool sxButton, uint8_t indent,
                     uint8_t readingOrder, uint8_t rotation, bool lotusPrefix, bool shrinkToFit, bool wrapText,
                     bool hidden, bool locked, TVXlrAlignment vAlignment, THXlrAlignment hAlignment, int32_t parent,
                     bool isStyle, int32_t borders, int32_t fillPattern, int32_t numberFormat) {
  Init(0x00E0);
  FFontIndex = fontIndex;
  FLinkedStyle.Assign(linkedStyle);
  FSxButton = sxButton;
  FAlignment.Indent = indent;
  FAlignment.IReadOrder = readingOrder;
  FAlignment.Rotation = rotation;
  // A style XF always drops the Lotus prefix and gets NoParent as its parent.
  F123Prefix = isStyle ? false : lotusPrefix;
  FAlignment.ShrinkToFit = shrinkToFit;
  FAlignment.WrapText = wrapText;
  FProtection.Hidden = hidden;
  FProtection.Locked = locked;
  FAlignment.VAlignment = vAlignment;
  FAlignment.HAlignment = hAlignment;
  FIsStyle = isStyle;
  FParent = isStyle ? NoParent : parent;
  FBorders = borders;
  FFillPattern = fillPattern;
  NumberFormat = numberFormat;
}

void TXFRecord::LoadFromBiff8(std::span<const uint8_t> body, TBorderList& borders, const TBiff8XFMap* xfMap,
                              TPatternList& patterns) {
  TXFDat d{body};
  FFontIndex = d.Font();
  NumberFormat = d.Format();

  TXlrBorders b = TXlrBorders::Create();
  // Left and right border styles are the low and high nibbles of byte 10; their colours are bits
  // 0–6 and 7–13 of the u16 at 12. Example: byte 10 = 0x21 gives left style 1 and right style 2.
  b.Left = TXlrOneBorder(TXlrBorderStyle(d.GetBorderStyle(10, 0)), Idx(d.GetBorderColorIndex(12, 0)));
  b.Right = TXlrOneBorder(TXlrBorderStyle(d.GetBorderStyle(10, 4)), Idx(d.GetBorderColorIndex(12, 7)));
  // Top, bottom and diagonal colours are bits 0–6, 7–13 and 14–20 of the u32 at 14, and the
  // diagonal style is bits 21–24 of the same u32.
  b.Top = TXlrOneBorder(TXlrBorderStyle(d.GetBorderStyle(11, 0)), Idx(d.GetBorderColorIndexExt(14, 0)));
  b.Bottom = TXlrOneBorder(TXlrBorderStyle(d.GetBorderStyle(11, 4)), Idx(d.GetBorderColorIndexExt(14, 7)));
  b.Diagonal = TXlrOneBorder(TXlrBorderStyle(d.GetBorderStyleExt(14, 21)), Idx(d.GetBorderColorIndexExt(14, 14)));
  b.DiagonalStyle = TXlrDiagonalBorder(d.DiagonalStyle());
  // Only the index returned by Add is kept, so the record depends on the list keeping that entry
  // at that position.
  FBorders = borders.Add(b);

  TXlrFillPattern f = TXlrFillPattern::Create();
  // The stored pattern number is shifted up by one, so a file value of 0 becomes
  // TXlrPatternStyle(1).
  f.Pattern = TXlrPatternStyle(d.CellPattern() + 1);
  f.FgColor = Idx(d.CellFgColorIndex());
  f.BgColor = Idx(d.CellBgColorIndex());
  FFillPattern = patterns.Add(f);

  uint16_t o4 = d.Options4(), o6 = d.Options6(), o8 = d.Options8();
  // Bit 14 of the u16 at 18 shares that word with the two 7-bit fill colour indexes below it.
  FSxButton = (d.Options18() & 0x4000) != 0;
  FAlignment.HAlignment = THXlrAlignment(o6 & 7);
  FAlignment.WrapText = (o6 & 8) != 0;
  FAlignment.VAlignment = TVXlrAlignment((o6 >> 4) & 7);
  FAlignment.JustLast = (o6 & 0x80) != 0;
  // The high byte of Options6 is the rotation, taken as it stands.
  FAlignment.Rotation = static_cast<uint8_t>(o6 >> 8);
  FAlignment.Indent = static_cast<uint8_t>(o8 & 0xF);
  FAlignment.ShrinkToFit = (o8 & 0x10) != 0;
  FAlignment.IReadOrder = static_cast<uint8_t>((o8 >> 6) & 3);
  FProtection.Locked = (o4 & 1) != 0;
  FProtection.Hidden = (o4 & 2) != 0;
  F123Prefix = (o4 & 8) != 0;
  FMergeCell = false;

  FIsStyle = (o4 & 4) != 0;
  // The parent is the top 12 bits of Options4, so NoParent (0xFFF) uses every bit. Example: o4 =
  // 0x0011 gives a locked cell XF with parent 1, and o4 = 0xFFF4 gives a style with parent 0xFFF.
  int32_t parent = o4 >> 4;
  // Only cell XFs read with a map have their parent translated through GetStyleXF2007; style XFs
  // and loads without a map keep the raw number.
  FParent = (!xfMap || FIsStyle) ? parent : xfMap->GetStyleXF2007(parent);
  SetLinked(FLinkedStyle, o8, 10);
}

void TXFRecord::LoadFromBiff5(std::span<const uint8_t> body, TBorderList& borders, const TBiff8XFMap* xfMap,
                              TPatternList& patterns) {
  // The BIFF5 layout differs: the fill lives in Options8 and Options10, and the borders are spread
  // over offsets 8–15. JustLast, Indent, ShrinkToFit, reading order, Lotus prefix and the pivot
  // button are not read, so they keep the values the new record already holds.
  TXFDat d{body};
  FFontIndex = d.Font();
  NumberFormat = d.Format();
  uint16_t o4 = d.Options4(), o6 = d.Options6();
  FProtection.Locked = (o4 & 1) != 0;
  FProtection.Hidden = (o4 & 2) != 0;
  FIsStyle = (o4 & 4) != 0;
  int32_t parent = o4 >> 4;
  FParent = (!xfMap || FIsStyle) ? parent : xfMap->GetStyleXF2007(parent);

  FAlignment.HAlignment = THXlrAlignment(o6 & 7);
  FAlignment.WrapText = (o6 & 8) != 0;
  FAlignment.VAlignment = TVXlrAlignment((o6 >> 4) & 7);
  uint8_t b7 = static_cast<uint8_t>(o6 >> 8);
  static const uint8_t rotations[4] = {0, 255, 90, 180};
  // The low two bits of byte 7 choose from the table. Example: b7 = 0x02 gives rotation 90.
  FAlignment.Rotation = rotations[b7 & 3];
  // In BIFF5 the six linked flags are bits 2–7 of byte 7.
  SetLinked(FLinkedStyle, b7, 2);

  TXlrFillPattern f = TXlrFillPattern::Create();
  f.FgColor = Idx(d.CellFgColorIndex95());
  f.BgColor = Idx(d.CellBgColorIndex95());
  f.Pattern = TXlrPatternStyle(d.CellPattern95() + 1);
  FFillPattern = patterns.Add(f);

  TXlrBorders b = TXlrBorders::Create();
  uint32_t dw8 = d.R().U32(8);
  // The bottom colour is the top seven bits (25–31) of the u32 at 8.
  b.Bottom = TXlrOneBorder(TXlrBorderStyle(d.GetBorderStyle95(10, 6)), Idx(static_cast<int32_t>(dw8 >> 25) & 0x7F));
  b.Top = TXlrOneBorder(TXlrBorderStyle(d.GetBorderStyle95(12, 0)), Idx(d.GetBorderColorIndex(12, 9)));
  b.Left = TXlrOneBorder(TXlrBorderStyle(d.GetBorderStyle95(12, 3)), Idx(d.GetBorderColorIndex(14, 0)));
  b.Right = TXlrOneBorder(TXlrBorderStyle(d.GetBorderStyle95(12, 6)), Idx(d.GetBorderColorIndex(14, 7)));
  FBorders = borders.Add(b);
}

// Copies every field except CachedHashCode, so the copy computes its hash again; the sheet info is
// not used.
std::unique_ptr<TBaseRecord> TXFRecord::DoCopyTo(const TSheetInfo*) const {
  auto r = std::make_unique<TXFRecord>();
  const TXFRecord& src = *this;
  r->Id = src.Id;
  r->FFontIndex = src.FFontIndex;
  r->FBorders = src.FBorders;
  r->FFillPattern = src.FFillPattern;
  r->NumberFormat = src.NumberFormat;
  r->F123Prefix = src.F123Prefix;
  r->FMergeCell = src.FMergeCell;
  r->FSxButton = src.FSxButton;
  r->FLinkedStyle = src.FLinkedStyle;
  r->FIsStyle = src.FIsStyle;
  r->FParent = src.FParent;
  r->FgColor = src.FgColor;
  r->BgColor = src.BgColor;
  r->BLeft = src.BLeft;
  r->BTop = src.BTop;
  r->BRight = src.BRight;
  r->BBottom = src.BBottom;
  r->BDiag = src.BDiag;
  r->FAlignment = src.FAlignment;
  r->FProtection = src.FProtection;
  return r;
}

int32_t TXFRecord::GetActualFontIndex(const TFontRecordList& fonts) const {
  int32_t i = FFontIndex;
  // Example with 6 fonts: 5 maps to 4, and both 4 and 3 map to 3. An index of 7 maps to 6, which
  // is outside the list, so the result is 0.
  if (i >= 4) i--;
  return (i < 0 || i >= fonts.Get_Count()) ? 0 : i;
}

TXlrFormat TXFRecord::XlrFormat(const TStyleRecordList& styles, const TFontRecordList& fonts,
                                const TPatternList& patterns, const TBorderList& borders,
                                const TFormatRecordList& formats) const {
  TXlrFormat f = TXlrFormat::Create();
  // An out-of-range border or fill index leaves the Create defaults in the result.
  if (FBorders >= 0 && FBorders < borders.Count()) f.Borders = borders.Item(FBorders).Clone();
  if (FFillPattern >= 0 && FFillPattern < patterns.Count()) f.FillPattern = patterns.Item(FFillPattern).Clone();
  // Get_Item is only reached when the list is non-empty, which GetActualFontIndex's fallback to 0
  // relies on.
  f.Font = fonts.Get_Count() > 0 ? fonts.Get_Item(GetActualFontIndex(fonts))->XlrFont() : TXlrFont::Create();
  f.Format = formats.Format(NumberFormat);
  f.HAlignment = FAlignment.HAlignment;
  f.VAlignment = FAlignment.VAlignment;
  f.Hidden = FProtection.Hidden;
  f.Locked = FProtection.Locked;
  f.WrapText = FAlignment.WrapText;
  f.ShrinkToFit = FAlignment.ShrinkToFit;
  f.Rotation = FAlignment.Rotation;
  f.Indent = FAlignment.Indent;
  f.ReadingOrder = TXlrReadingOrder(FAlignment.IReadOrder);
  f.Lotus123Prefix = F123Prefix;
  f.IsStyle = FIsStyle;
  f.LinkedStyle.Assign(FLinkedStyle);
  f.ParentStyle.clear();
  // Only cell XFs get a parent name, looked up by their parent XF number; a style's ParentStyle
  // stays empty.
  if (!FIsStyle) f.ParentStyle = styles.GetStyleNameFromXF(FParent);
  return f;
}

void TXFRecord::AddExt(const TXFExtRecord& ext, TFontRecordList& fonts, TBorderList& borders, TPatternList& patterns) {
  // The border set and fill are edited as copies, so the shared entries change only through the
  // AddOrReplace calls at the end.
  TXlrBorders b = (FBorders >= 0 && FBorders < borders.Count()) ? borders.Item(FBorders) : TXlrBorders::Create();
  TXlrFillPattern f = (FFillPattern >= 0 && FFillPattern < patterns.Count()) ? patterns.Item(FFillPattern).Clone()
                                                                               : TXlrFillPattern::Create();
  auto setColor = [](TExcelColor& target, TColorIndexCache& cache, const TExcelColor& c) {
    // When an indexed colour is overwritten, the old colour and its raw index are kept in the
    // record's cache field; a colour that is not indexed leaves the cache as it was.
    if (target.ColorType() == TColorType::Indexed) cache = TColorIndexCache{target, target.RawIndex()};
    target = c;
  };
  // Properties start at offset 20, and the loop reads at most the count stored at offset 18.
  // Example: count 3 with a second property of size 2 applies only the first property.
  size_t pos = 20;
  int32_t count = ext.Get_Count();
  for (int32_t i = 0; i < count; i++) {
    TXFExtProp p;
    if (!ext.GetProp(pos, p)) break;  // a broken property ends the record's processing
    switch (p.PropType) {
      case TXFExtType::CellFgColor: setColor(f.FgColor, FgColor, TExcelColor::FromBiff8(p.Data)); break;
      case TXFExtType::CellBgColor: setColor(f.BgColor, BgColor, TExcelColor::FromBiff8(p.Data)); break;
      case TXFExtType::TopBorderColor: setColor(b.Top.FColor, BTop, TExcelColor::FromBiff8(p.Data)); break;
      case TXFExtType::BottomBorderColor: setColor(b.Bottom.FColor, BBottom, TExcelColor::FromBiff8(p.Data)); break;
      case TXFExtType::LeftBorderColor: setColor(b.Left.FColor, BLeft, TExcelColor::FromBiff8(p.Data)); break;
      case TXFExtType::RightBorderColor: setColor(b.Right.FColor, BRight, TExcelColor::FromBiff8(p.Data)); break;
      case TXFExtType::DiagBorderColor: setColor(b.Diagonal.FColor, BDiag, TExcelColor::FromBiff8(p.Data)); break;
      case TXFExtType::CellGradient: {
        // The property data starts right at the gradient, hence position 0.
        auto g = TBiff8GradientConverter::FromBiff8(p.Data, 0);
        // An unknown gradient kind leaves the fill untouched.
        if (!g) break;
        // When the foreground colour was indexed, its cache pairs the first gradient stop's colour
        // with the old index.
        if (!g->Stops().empty() && f.FgColor.ColorType() == TColorType::Indexed)
          FgColor = TColorIndexCache{g->Stops()[0].FColor, f.FgColor.RawIndex()};
        f.Set_Gradient(g.get());
        break;
      }
      // The font colour and scheme change the font record found through GetActualFontIndex, so
      // every XF that maps to that font sees the change.
      case TXFExtType::TextColor:
        if (fonts.Get_Count() > 0)
          fonts.Get_Item(GetActualFontIndex(fonts))->SetColor(&fonts, TExcelColor::FromBiff8(p.Data));
        break;
      case TXFExtType::FontScheme:
        if (fonts.Get_Count() > 0 && !p.Data.empty()) {
          // A first byte of 1 means Major, 2 means Minor, and any other value means None.
          TFontScheme s = p.Data[0] == 1 ? TFontScheme::Major : (p.Data[0] == 2 ? TFontScheme::Minor : TFontScheme::None);
          fonts.Get_Item(GetActualFontIndex(fonts))->SetScheme(&fonts, s);
        }
        break;
      case TXFExtType::Indent:
        // The indent comes from the first data byte, so it can go past the four bits of the BIFF8
        // field.
        if (!p.Data.empty()) FAlignment.Indent = p.Data[0];
        break;
      default:
        break;
    }
  }
  // The indexes may change here, so they are written back to the record.
  FBorders = borders.AddOrReplaceBorder(FBorders, b);
  FFillPattern = patterns.AddOrReplacePattern(FFillPattern, f);
  // The border, fill and indent can all change above, so the hash is cleared and computed again on
  // next use.
  CachedHashCode = 0;
}

// Borders and fills are compared by their table indexes, not their contents; the colour caches are
// not compared.
bool TXFRecord::Equals(const TXFRecord& o) const {
  return FFontIndex == o.FFontIndex && NumberFormat == o.NumberFormat && FAlignment.HAlignment == o.FAlignment.HAlignment &&
         FAlignment.VAlignment == o.FAlignment.VAlignment && FProtection == o.FProtection &&
         FAlignment.WrapText == o.FAlignment.WrapText && FAlignment.ShrinkToFit == o.FAlignment.ShrinkToFit &&
         F123Prefix == o.F123Prefix && FAlignment.Rotation == o.FAlignment.Rotation &&
         FAlignment.JustLast == o.FAlignment.JustLast && FAlignment.IReadOrder == o.FAlignment.IReadOrder &&
         FMergeCell == o.FMergeCell && FAlignment.Indent == o.FAlignment.Indent && FSxButton == o.FSxButton &&
         FIsStyle == o.FIsStyle && FParent == o.FParent && FFillPattern == o.FFillPattern &&
         FLinkedStyle == o.FLinkedStyle && FBorders == o.FBorders;
}

int32_t TXFRecord::GetHashCode() const {
  // A stored 0 means "not yet computed".
  if (CachedHashCode != 0) return CachedHashCode;
  using namespace valuehash;
  uint32_t h = 0;
  // The boolean flags are packed into a single word, from Locked at bit 0 to IsStyle at bit 8;
  // every value hashed is also compared by Equals.
  for (uint32_t v : {uint32_t(FFontIndex), uint32_t(NumberFormat), uint32_t(FAlignment.HAlignment),
                     uint32_t(FAlignment.VAlignment), uint32_t(FProtection.Locked) | uint32_t(FProtection.Hidden) << 1 |
                         uint32_t(FAlignment.WrapText) << 2 | uint32_t(FAlignment.ShrinkToFit) << 3 |
                         uint32_t(F123Prefix) << 4 | uint32_t(FAlignment.JustLast) << 5 | uint32_t(FMergeCell) << 6 |
                         uint32_t(FSxButton) << 7 | uint32_t(FIsStyle) << 8,
                     uint32_t(FAlignment.Rotation), uint32_t(FAlignment.IReadOrder), uint32_t(FAlignment.Indent),
                     uint32_t(FParent), uint32_t(FFillPattern), uint32_t(FLinkedStyle.GetHashCode()), uint32_t(FBorders)})
    h = Mix(h, v);
  int32_t r = Finish(h);
  // A hash that finishes at 0 is stored as 1, so the cache does not take it for "not computed".
  CachedHashCode = r == 0 ? 1 : r;
  return CachedHashCode;
}

// For Solid and Gradient fills the two automatic kinds swap roles, so the background gets the
// default foreground kind.
TAutomaticColor GetDefaultBgAutoColor(TXlrPatternStyle pattern) {
  return (pattern == TXlrPatternStyle::Solid || pattern == TXlrPatternStyle::Gradient) ? TAutomaticColor::DefaultForeground
                                                                                     : TAutomaticColor::DefaultBackground;
}

// This is the mirror of GetDefaultBgAutoColor: Solid and Gradient give the default background
// kind.
TAutomaticColor GetDefaultFgAutoColor(TXlrPatternStyle pattern) {
  return (pattern == TXlrPatternStyle::Solid || pattern == TXlrPatternStyle::Gradient) ? TAutomaticColor::DefaultBackground
                                                                                     : TAutomaticColor::DefaultForeground;
}

}  // namespace xlr
