// XFs made from formats: they add fonts, number formats, borders, fills and
// missing built-in styles to the workbook's tables.
#include "xlr/model/WorkbookGlobals.h"
#include "xlr/model/BorderList.h"
#include "xlr/model/BuiltInStyles.h"
#include "xlr/model/FontRecordList.h"
#include "xlr/model/FormatRecordList.h"
#include "xlr/model/StyleRecordList.h"
#include "xlr/model/XFRecord.h"
#include "xlr/model/XFRecordList.h"

namespace xlr {

namespace {
// A name that TBuiltInStyles does not know gives 0; otherwise its default style for that id and
// level is added under the name, and the index AddStyleFormat returns is used.
int32_t AddBuiltIntStyle(const std::u16string& name, TWorkbookGlobals& globals) {
  int32_t level;
  int32_t id = TBuiltInStyles::GetIdAndLevel(name, level);
  if (id < 0) return 0;
  return globals.AddStyleFormat(TBuiltInStyles::GetDefaultStyle(id, level), name);
}
}  // namespace

std::unique_ptr<TXFRecord> TXFRecord::CreateFromFormat(const TXlrFormat& format, bool replaceFirstFont,
                                                       TWorkbookGlobals& globals, bool addMissingStyle) {
  auto r = std::make_unique<TXFRecord>();
  r->Init(0x00E0);
  TFontRecordList& fonts = globals.Fonts();
  // With replaceFirstFont, font 0 is overwritten instead of a font being added, so the XF always
  // uses index 0.
  if (replaceFirstFont) {
    r->FFontIndex = 0;
    fonts.ReplaceFont(0, format.Font);
  } else {
    r->FFontIndex = fonts.AddFont(format.Font);
  }
  r->NumberFormat = globals.Formats().AddFormat(format.Format);
  if (format.IsStyle) {
    r->FParent = NoParent;
  } else {
    std::u16string parentName = format.Get_NotNullParentStyle();
    // The parent is found by name. A result outside the style XF list falls back to 0, or, with
    // addMissingStyle, to a built-in style added under that name.
    int32_t p = globals.Styles().GetStyle(parentName);
    if (p < 0 || p >= globals.StyleXF().Get_Count()) {
      p = 0;
      if (addMissingStyle) p = AddBuiltIntStyle(parentName, globals);
    }
    r->FParent = p;
  }
  r->FBorders = globals.Borders().Add(format.Borders);
  r->FFillPattern = globals.Patterns().Add(format.FillPattern);
  r->FIsStyle = format.IsStyle;
  r->FAlignment.HAlignment = format.HAlignment;
  r->FAlignment.VAlignment = format.VAlignment;
  r->FProtection.Locked = format.Locked;
  r->FProtection.Hidden = format.Hidden;
  r->FAlignment.WrapText = format.WrapText;
  r->FAlignment.ShrinkToFit = format.ShrinkToFit;
  r->F123Prefix = format.Lotus123Prefix;
  r->FAlignment.Rotation = format.Rotation;
  r->FAlignment.IReadOrder = static_cast<uint8_t>(format.ReadingOrder);
  r->FAlignment.Indent = format.Indent;
  r->FLinkedStyle.Assign(format.LinkedStyle);

  // With automatic choice, each linked flag is worked out by comparing with the parent style XF;
  // borders and fills are compared by the contents of the table entries, not by index.
  if (!format.IsStyle && format.LinkedStyle.FAutomaticChoose && r->FParent >= 0 &&
      r->FParent < globals.StyleXF().Get_Count()) {
    const TXFRecord& parent = *globals.StyleXF().Get_Item(r->FParent);
    TLinkedStyle& l = r->FLinkedStyle;
    l.FLinkedNumericFormat = parent.NumberFormat == r->NumberFormat;
    l.FLinkedFont = parent.FFontIndex == r->FFontIndex;
    const auto &a = r->FAlignment, &b = parent.FAlignment;
    l.FLinkedAlignment = a.HAlignment == b.HAlignment && a.VAlignment == b.VAlignment && a.WrapText == b.WrapText &&
                         a.JustLast == b.JustLast && a.Rotation == b.Rotation && a.Indent == b.Indent &&
                         a.ShrinkToFit == b.ShrinkToFit && a.IReadOrder == b.IReadOrder;
    TBorderList& borders = globals.Borders();
    TPatternList& patterns = globals.Patterns();
    // An invalid parent border index makes the border unlinked.
    l.FLinkedBorder = parent.FBorders >= 0 && parent.FBorders < borders.Count() &&
                      borders.Item(parent.FBorders) == borders.Item(r->FBorders);
    l.FLinkedFill = parent.FFillPattern >= 0 && parent.FFillPattern < patterns.Count() &&
                    patterns.Item(parent.FFillPattern) == patterns.Item(r->FFillPattern);
    l.FLinkedProtection = parent.FProtection == r->FProtection;
  }
  // The flag is cleared in every case, so the stored record always holds explicit linked flags.
  r->FLinkedStyle.FAutomaticChoose = false;
  return r;
}

// This runs only when the list is empty. It adds the standard format as the first cell XF,
// replacing font 0 and allowing a missing parent style to be added.
void TXFRecordList::EnsureMinimumCellXFs(TWorkbookGlobals& globals) {
  if (globals.CellXF().Get_Count() > 0) return;
  auto xf = TXFRecord::CreateFromFormat(TXlrFormat::CreateStandard2007(), true, globals, true);
  globals.CellXF().Add(std::move(xf));
}

// When there are no style XFs, the first one is built from the standard format using the
// workbook's current font 0, which replaceFirstFont then writes back over font 0.
void TXFRecordList::EnsureMinimumStyles(TWorkbookGlobals& globals) {
  if (globals.StyleXF().Get_Count() == 0) {
    TXlrFormat f = TXlrFormat::CreateStandard2007();
    f.IsStyle = true;
    if (globals.Fonts().Get_Count() > 0) f.Font = globals.Fonts().GetFont(0);
    globals.StyleXF().Add(TXFRecord::CreateFromFormat(f, true, globals, false));
  }
  // Built-in style 0 at level 0 is mapped to style XF 0 if its name is not registered yet.
  if (globals.Styles().GetStyle(TBuiltInStyles::GetName(0, 0)) < 0) globals.Styles().SetStyle(TBuiltInStyles::GetName(0, 0), 0);
}

}  // namespace xlr
