// Workbook and styles parts.
#include "xlr/ooxml/XlsxRecordLoader.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#include "xlr/core/NeverDestroyed.h"
#include "xlr/core/XlrHash.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/model/BoundSheet.h"
#include "xlr/model/FontRecord.h"
#include "xlr/model/FormatRecord.h"
#include "xlr/model/PaletteRecord.h"
#include "xlr/model/SST.h"
#include "xlr/model/StyleRecord.h"
#include "xlr/model/Window1Record.h"
#include "xlr/model/WorkbookGlobals.h"
#include "xlr/model/XFRecord.h"
#include "xlr/model/XFRecordList.h"
#include "xlr/model/FontRecordList.h"
#include "xlr/model/FormatRecordList.h"
#include "xlr/model/StyleRecordList.h"
#include "xlr/model/BorderList.h"
#include "xlr/model/XlrBorders.h"
#include "xlr/model/XlrFillPattern.h"
#include "xlr/ooxml/XlsxElements.h"
#include "xlr/ooxml/XlsxValues.h"

namespace xlr {

namespace {

// Halves to even, as the binary formats' twips and widths are rounded.
int64_t RoundHalfEven(double x) { return static_cast<int64_t>(std::nearbyint(x)); }

// Works in 64 bits, so values beyond int32 still clamp: v = 70000 with hi = 32767 gives 32767.
int32_t ClampToInt(int64_t v, int32_t lo, int32_t hi) {
  return static_cast<int32_t>(v < lo ? lo : (v > hi ? hi : v));
}

// A number format id is an unsignedInt; one past what the format list can key on names a
// format no list holds, as an unknown id does: it is read as this id, under which no
// format is stored.
constexpr int32_t UnheldNumFmtId = std::numeric_limits<int32_t>::min();

// The id is read as 64 bits. Anything outside int32, such as 4294967295, becomes UnheldNumFmtId;
// in-range values, negative ones included, pass through unchanged.
int32_t NumFmtId(const TOpenXmlReader& c, int32_t defaultValue) {
  const int64_t id = c.GetAttributeAsLong(u"numFmtId", defaultValue);
  return id < std::numeric_limits<int32_t>::min() || id > std::numeric_limits<int32_t>::max() ? UnheldNumFmtId
                                                                                            : static_cast<int32_t>(id);
}

// Styles are indexed by 16 bits in cells and XFs: entries past that are never used, and a
// part listing millions of them (a few bytes each once deflated) would only fill memory.
constexpr int32_t MaxStyleEntries = 65536;

// Before adding entry count + 1 to a styles list.
void CheckStyleRoom(int32_t count, bool isXF = false) {
  // count is the number of entries already held. So 65536 entries fit, and count 65536 throws with
  // the figures 65537 and 65536. XF lists raise their own error, which takes no figures.
  if (count < MaxStyleEntries) return;
  if (isXF) XlsMessages::ThrowException(TXlsErr::ErrTooManyXFDefs);
  XlsMessages::ThrowException(TXlsErr::ErrTooManyEntries, {int64_t(count) + 1, int64_t(MaxStyleEntries)});
}

// name is text (compared as bytes of a known length, which compilers inline).
template <size_t N>
bool NameIs(std::u16string_view name, const char16_t (&text)[N]) {
  // The size check comes first, so memcmp never reads past either buffer.
  return name.size() == N - 1 && std::memcmp(name.data(), text, (N - 1) * sizeof(char16_t)) == 0;
}

// SwitchHash of a font or run property's name. The usual names (read for every rich text
// run) are told by their letters, which costs less than hashing them; every other name is
// hashed, so a switch on the result takes the same branch as one on SwitchHash.
uint32_t FontPropertyHash(std::u16string_view name) {
  if (NameIs(name, u"b")) return XlsxNames::b;
  if (NameIs(name, u"i")) return XlsxNames::i;
  if (NameIs(name, u"u")) return XlsxNames::u;
  if (NameIs(name, u"sz")) return XlsxNames::sz;
  if (NameIs(name, u"name")) return XlsxNames::name;
  if (NameIs(name, u"color")) return XlsxNames::color;
  if (NameIs(name, u"rFont")) return XlsxNames::rFont;
  if (NameIs(name, u"family")) return XlsxNames::family;
  if (NameIs(name, u"scheme")) return XlsxNames::scheme;
  // Any other name, including all the rarer font properties, is hashed, so switches on the result
  // work the same as on SwitchHash.
  return SwitchHash(name);
}

}  // namespace

// The namespace set is copied from the stream now and taken again once the workbook part is
// selected.
TXlsxRecordLoader::TXlsxRecordLoader(TOpenXmlReader& dataStream, TSST* sst, TCoreExcelFile* xlsFile)
    : DataStream(dataStream), SST(sst), xls(xlsFile), OpenXmlNamespaces(dataStream.OpenXmlNamespaces) {}

TXlsxRecordLoader::~TXlsxRecordLoader() = default;

// ---------------------------------------------------------------------------------------
// Workbook part

void TXlsxRecordLoader::ReadWorkbook(TWorkbookGlobals& globals, bool& isMacroEnabled) {
  // Without a table of its own the loader fills the workbook's.
  if (!SST) SST = &globals.SST();
  bool isTemplate = false;
  // The template flag is stored even when the package has no workbook part.
  DataStream.SelectWorkbook(isMacroEnabled, isTemplate);
  globals.FIsXltTemplate = isTemplate;
  // Without a workbook part nothing is read, and the active-tab check below is skipped too.
  if (!DataStream.HasPart()) return;
  OpenXmlNamespaces = DataStream.OpenXmlNamespaces;
  DataStream.NextTag();
  // Only a top-level workbook element is read. Other elements are skipped with their children, and
  // stray end tags are stepped over.
  while (!DataStream.Eof()) {
    if (DataStream.AtEndElement()) {
      DataStream.NextTag();
      continue;
    }
    if (DataStream.RecordNameHash() == XlsxNames::workbook)
      ReadActualWorkbook(globals);
    else
      DataStream.FinishTagAndIgnoreChildren();
  }
  // A view whose active tab is past the last sheet shows the first one.
  for (int32_t i = 0; i < globals.Window1Count(); ++i)
    if (globals.GetWindow1(i).Get_ActiveSheet() >= globals.Get_SheetCount()) globals.GetWindow1(i).Set_ActiveSheet(0);
}

void TXlsxRecordLoader::ReadActualWorkbook(TWorkbookGlobals& globals) {
  // Each branch consumes its child, either by reading it or by FinishTagAndIgnoreChildren, as
  // ForEachChild requires to move on.
  ForEachChild(DataStream, [&] {
    switch (DataStream.RecordNameHash()) {
      case XlsxNames::bookViews: ReadBookViews(globals); break;
      case XlsxNames::sheets: ReadSheets(globals); break;
      case XlsxNames::workbookPr: ReadWorkbookPr(globals); break;
      default: DataStream.FinishTagAndIgnoreChildren(); break;
    }
  });
}

void TXlsxRecordLoader::ReadBookViews(TWorkbookGlobals& globals) {
  ForEachChild(DataStream, [&] {
    if (DataStream.RecordNameHash() != XlsxNames::workbookView) {
      DataStream.FinishTagAndIgnoreChildren();
      return;
    }
    std::unique_ptr<TWindow1Record> w = TWindow1Record::CreateDefault();
    // Out-of-range values are clamped, never wrapped into another sheet or size.
    const int64_t activeTab = DataStream.GetAttributeAsLong(u"activeTab", 0);
    // Both tab numbers are read up front but applied only after the options, in the order the
    // comment below gives.
    const int64_t firstSheet = DataStream.GetAttributeAsLong(u"firstSheet", 0);
    const int16_t i16Min = std::numeric_limits<int16_t>::min(), i16Max = std::numeric_limits<int16_t>::max();
    // A position of -40000 becomes -32768, and one of 40000 becomes 32767.
    w->Set_xWin(static_cast<int16_t>(ClampToInt(DataStream.GetAttributeAsLong(u"xWindow", 0), i16Min, i16Max)));
    w->Set_yWin(static_cast<int16_t>(ClampToInt(DataStream.GetAttributeAsLong(u"yWindow", 0), i16Min, i16Max)));
    // Sizes are unsigned 16 bits, so a negative width becomes 0 and one above 65535 becomes 65535.
    w->Set_dxWin(static_cast<uint16_t>(ClampToInt(DataStream.GetAttributeAsLong(u"windowWidth", 0), 0, 0xFFFF)));
    w->Set_dyWin(static_cast<uint16_t>(ClampToInt(DataStream.GetAttributeAsLong(u"windowHeight", 0), 0, 0xFFFF)));
    // The default is 600 when tabRatio is absent.
    w->Set_TabRatio(static_cast<uint16_t>(ClampToInt(DataStream.GetAttributeAsLong(u"tabRatio", 600), 0, 0xFFFF)));
    uint16_t options = 0;
    if (DataStream.GetAttributeAsBool(u"minimized", false)) options |= 0x02;
    if (DataStream.GetAttributeAsBool(u"showHorizontalScroll", true)) options |= 0x08;
    if (DataStream.GetAttributeAsBool(u"showVerticalScroll", true)) options |= 0x10;
    if (DataStream.GetAttributeAsBool(u"showSheetTabs", true)) options |= 0x20;
    // Unlike the bits above, 0x40 is set when the attribute is false.
    if (!DataStream.GetAttributeAsBool(u"autoFilterDateGrouping", true)) options |= 0x40;
    // Only hidden (0x01) and veryHidden (0x04) set a bit; any other value leaves both clear.
    switch (SwitchHash(DataStream.GetAttribute(u"visibility"))) {
      case XlsxNames::hidden: options |= 0x01; break;
      case XlsxNames::veryHidden: options |= 0x04; break;
      default: break;
    }
    w->Set_Options(options);
    // Setting the active sheet also resets the first tab and the selected tabs, so it
    // goes first. A tab outside 0..65535 selects the first sheet.
    w->Set_ActiveSheet(static_cast<uint16_t>(activeTab < 0 || activeTab > 0xFFFF ? 0 : activeTab));
    // Out-of-range values give 0 here as well: a firstSheet of 70000 becomes 0.
    w->Set_FirstSheetVisible(static_cast<uint16_t>(firstSheet < 0 || firstSheet > 0xFFFF ? 0 : firstSheet));
    globals.AddWindow1(std::move(w));
    // The workbookView is consumed with any children it has, so ForEachChild can move on.
    DataStream.FinishTagAndIgnoreChildren();
  });
}

void TXlsxRecordLoader::ReadSheets(TWorkbookGlobals& globals) {
  ForEachChild(DataStream, [&] {
    if (DataStream.RecordNameHash() != XlsxNames::sheet) {
      DataStream.FinishTagAndIgnoreChildren();
      return;
    }
    uint16_t visibility = 0;
    // hidden gives 1 and veryHidden gives 2. Any other state value leaves the sheet at 0.
    switch (SwitchHash(DataStream.GetAttribute(u"state"))) {
      case XlsxNames::hidden: visibility = 1; break;
      case XlsxNames::veryHidden: visibility = 2; break;
      default: break;
    }
    const std::u16string& relId = DataStream.GetRelationship(u"id");
    const int64_t sheetId = DataStream.GetAttributeAsLong(u"sheetId", 0);
    auto record = std::make_unique<TBoundSheetRecord>(visibility, relId, DataStream.GetAttribute(u"name"));
    // A sheetId outside 0..4294967295, such as -1, is stored as 0.
    globals.AddBoundSheetFromFile(static_cast<uint32_t>(sheetId < 0 || sheetId > 0xFFFFFFFFLL ? 0 : sheetId),
                                  std::move(record));
    DataStream.FinishTagAndIgnoreChildren();
  });
}

void TXlsxRecordLoader::ReadWorkbookPr(TWorkbookGlobals& globals) {
  globals.Dates1904 = DataStream.GetAttributeAsBool(u"date1904", false);
  const std::u16string& codeName = DataStream.GetAttribute(u"codeName");
  // An empty codeName leaves any code name already set.
  if (!codeName.empty()) globals.SetCodeName(codeName);
  globals.Backup = DataStream.GetAttributeAsBool(u"backupFile", false);
  globals.RefreshAll = DataStream.GetAttributeAsBool(u"refreshAllConnections", false);
  // none gives 2 and placeholders gives 1. Every other value, "all" included, gives 0.
  switch (SwitchHash(DataStream.GetAttribute(u"showObjects"))) {
    case XlsxNames::none: globals.HideObj = 2; break;
    case XlsxNames::placeholders: globals.HideObj = 1; break;
    default: globals.HideObj = 0; break;
  }
  // Only a present updateLinks changes the setting: always gives 2, never gives 1, and any other
  // value gives 0.
  if (DataStream.HasAttribute(u"updateLinks")) {
    switch (SwitchHash(DataStream.GetAttribute(u"updateLinks"))) {
      case XlsxNames::always: globals.Set_UpdateLinks(2); break;
      case XlsxNames::never: globals.Set_UpdateLinks(1); break;
      default: globals.Set_UpdateLinks(0); break;
    }
  }
  globals.Set_AutoCompressPictures(DataStream.GetAttributeAsBool(u"autoCompressPictures", true));
  globals.Set_SaveExternalLinkValues(DataStream.GetAttributeAsBool(u"saveExternalLinkValues", true));
  // The stored flag is the inverse of the attribute, which defaults to true.
  globals.Set_HideBorderUnselLists(!DataStream.GetAttributeAsBool(u"showBorderUnselectedTables", true));
  globals.Set_CheckCompatibility(DataStream.GetAttributeAsBool(u"checkCompatibility", false));
  // Options of the workbook extension record (kept for writing only) are still checked,
  // so a misspelt Boolean fails here as everywhere else.
  for (std::u16string_view name : {u"filterPrivacy", u"hidePivotFieldList", u"promptedSolutions", u"publishItems",
                                    u"showPivotChartFilter", u"showInkAnnotation"})
    DataStream.GetAttributeAsBool(name, false);
  // workbookPr is read only from its attributes; its children are skipped.
  DataStream.FinishTagAndIgnoreChildren();
}

// ---------------------------------------------------------------------------------------
// Styles part

void TXlsxRecordLoader::ReadStyles(TWorkbookGlobals& globals) {
  // Without a styles part nothing is read. NextTag then moves onto the part's first element.
  if (!DataStream.SelectStyles()) return;
  DataStream.NextTag();
  while (!DataStream.Eof()) {
    if (DataStream.AtEndElement()) {
      DataStream.NextTag();
      continue;
    }
    // The loop has the same shape as ReadWorkbook: only styleSheet is read.
    if (DataStream.RecordNameHash() == XlsxNames::styleSheet)
      ReadActualStyles(globals);
    else
      DataStream.FinishTagAndIgnoreChildren();
  }
}

void TXlsxRecordLoader::ReadActualStyles(TWorkbookGlobals& globals) {
  ForEachChild(DataStream, [&] {
    switch (DataStream.RecordNameHash()) {
      case XlsxNames::numFmts: ReadNumFmts(globals); break;
      case XlsxNames::fonts: ReadFonts(globals); break;
      case XlsxNames::fills: ReadFills(globals); break;
      case XlsxNames::borders: ReadBorders(globals); break;
      // The style-level XF collection fills the StyleXF list and cellXfs fills the CellXF list,
      // using the same reader.
      case XlsxNames::cellStyleXfs: ReadXFs(globals, true); break;
      case XlsxNames::cellXfs: ReadXFs(globals, false); break;
      case XlsxNames::cellStyles: ReadCellStyles(globals); break;
      case XlsxNames::colors: ReadColors(globals); break;
      default: DataStream.FinishTagAndIgnoreChildren(); break;
    }
  });
}

void TXlsxRecordLoader::ReadNumFmts(TWorkbookGlobals& globals) {
  ForEachChild(DataStream, [&] {
    if (DataStream.RecordNameHash() == XlsxNames::numFmt) {
      // The counter counts numFmt elements read, not formats kept. Dropped ids still count toward
      // the cap, and the post-increment passes the count before this element.
      CheckStyleRoom(FNumFmtsRead++);
      // Only ids outside int32 are dropped. A missing numFmtId reads as -1 and is stored under
      // that id.
      const int32_t id = NumFmtId(DataStream, -1);
      if (id != UnheldNumFmtId)
        globals.Formats().SetBucket(std::make_unique<TFormatRecord>(
            DataStream.GetAttribute(u"formatCode"), id, DataStream.RecoveryMode(), DataStream.MainFileName()));
    }
    // Both numFmt and unknown children are finished here, so each iteration advances.
    DataStream.FinishTagAndIgnoreChildren();
  });
}

void TXlsxRecordLoader::ReadFonts(TWorkbookGlobals& globals) {
  ForEachChild(DataStream, [&] {
    if (SwitchString(DataStream.RecordName()) != SwitchString(u"font")) {
      DataStream.FinishTagAndIgnoreChildren();
      return;
    }
    TXlrFont font;
    // A null applied makes ReadFont record into its own dummy. ReadFont's ForEachChild leaves the
    // cursor past the font's end tag, so no FinishTag call is needed here.
    TXlsxFontReaderWriter::ReadFont(DataStream, font, nullptr);
    // The room check runs before Add, so the 65537th font throws and is never added.
    CheckStyleRoom(globals.Fonts().Get_Count());
    globals.Fonts().Add(std::make_unique<TFontRecord>(font));
  });
}

// ---- fonts and colours ----

TFontScheme TXlsxFontReaderWriter::GetFontScheme(std::u16string_view text) {
  // The two names first, as FontPropertyHash does: each rich text run may name one.
  if (NameIs(text, u"minor")) return TFontScheme::Minor;
  // Text equal to these two names takes the fast path. The hashed switch below gives the same
  // answer for them, and any other text gives None.
  if (NameIs(text, u"major")) return TFontScheme::Major;
  switch (SwitchHash(text)) {
    case XlsxNames::major: return TFontScheme::Major;
    case XlsxNames::minor: return TFontScheme::Minor;
    default: return TFontScheme::None;
  }
}

void TXlsxFontReaderWriter::ReadFont(TOpenXmlReader& cursor, TXlrFont& font, TXlrApplyFont* applied) {
  TXlrApplyFont dummy;
  // The dummy lets every case below set its flag unconditionally, whether or not the caller tracks
  // which properties were given.
  TXlrApplyFont& a = applied ? *applied : dummy;
  ForEachChild(cursor, [&] {
    // Every property child keeps its value in val. A missing attribute yields an empty string
    // here.
    const std::u16string& val = cursor.GetAttribute(u"val");
    auto style = [&](TXlrFontStyle member) {
      TXlrFontStyles s = font.FStyle;
      // An empty val switches the style on, so <b/> sets Bold. Otherwise XlsxBoolean decides
      // between Include and Exclude.
      if (val.empty() || XlsxBoolean(val))
        s.Include(member);
      else
        s.Exclude(member);
      font.FStyle = s;
      a.Style = true;
    };
    switch (FontPropertyHash(cursor.RecordLocalName())) {
      case XlsxNames::b: style(TXlrFontStyle::Bold); break;
      case XlsxNames::i: style(TXlrFontStyle::Italic); break;
      case XlsxNames::strike: style(TXlrFontStyle::StrikeOut); break;
      case XlsxNames::outline: style(TXlrFontStyle::Outline); break;
      case XlsxNames::shadow: style(TXlrFontStyle::Shadow); break;
      case XlsxNames::condense: style(TXlrFontStyle::Condense); break;
      case XlsxNames::extend: style(TXlrFontStyle::Extend); break;
      case XlsxNames::vertAlign: {
        // Both are cleared first, so at most one of Subscript and Superscript is ever set. A value
        // naming neither leaves the text on the baseline.
        TXlrFontStyles s = font.FStyle;
        s.Exclude(TXlrFontStyle::Subscript);
        s.Exclude(TXlrFontStyle::Superscript);
        switch (SwitchHash(val)) {
          case XlsxNames::subscript: s.Include(TXlrFontStyle::Subscript); break;
          case XlsxNames::superscript: s.Include(TXlrFontStyle::Superscript); break;
          default: break;
        }
        font.FStyle = s;
        a.Style = true;
        break;
      }
      case XlsxNames::sz: {
        // Sizes are in points times 20: 11 becomes 220, and an empty val means 10, or 200.
        const double size = val.empty() ? 10.0 : XlsxDouble(val);
        const double twips = size * 20.0;
        // Sizes beyond any font are clamped rather than wrapped.
        font.FSize20 = std::isfinite(twips) && std::fabs(twips) < 1e9 ? static_cast<int32_t>(RoundHalfEven(twips))
                                                                       : (twips < 0 ? 0 : 1000000000);
        a.Size = true;
        break;
      }
      case XlsxNames::u:
        switch (SwitchHash(val)) {
          case XlsxNames::double_: font.FUnderline = TXlrUnderline::Double; break;
          case XlsxNames::singleAccounting: font.FUnderline = TXlrUnderline::SingleAccounting; break;
          case XlsxNames::doubleAccounting: font.FUnderline = TXlrUnderline::DoubleAccounting; break;
          case XlsxNames::none: font.FUnderline = TXlrUnderline::None; break;
          // Any value not matched above, including "single" and an empty val, gives Single, so
          // <u/> is a single underline.
          default: font.FUnderline = TXlrUnderline::Single; break;
        }
        a.Underline = true;
        break;
      case XlsxNames::color:
        // The colour child is read with the font's automatic kind, used when it says auto or names
        // no usable colour.
        font.FColor = TXlsxColorReaderWriter::GetColor(cursor, TAutomaticColor::Font);
        a.Color = true;
        break;
      case XlsxNames::name:
      case XlsxNames::rFont:
        // name (in fonts) and rFont (in rich text runs) both set the same font name.
        font.FName = val;
        a.Name = true;
        break;
      case XlsxNames::family:
        font.FFamily = static_cast<uint8_t>(val.empty() ? 0 : XlsxInt32(val));
        a.Family = true;
        break;
      case XlsxNames::charset:
        font.FCharSet = static_cast<uint8_t>(val.empty() ? 0 : XlsxInt32(val));
        a.CharSet = true;
        break;
      case XlsxNames::scheme:
        font.FScheme = GetFontScheme(val);
        a.Scheme = true;
        break;
      default: break;
    }
    // Each property child is finished here, whatever case matched, so the walk advances.
    cursor.FinishTagAndIgnoreChildren();
  });
}

TExcelColor TXlsxColorReaderWriter::GetColor(TOpenXmlReader& cursor, TAutomaticColor automaticKind) {
  // The tint is read once and passed to the theme, rgb and indexed forms. The order of precedence
  // is auto, a primary theme colour, rgb, indexed, and then automatic.
  const double tint = cursor.GetAttributeAsDouble(u"tint", 0);
  if (cursor.GetAttributeAsBool(u"auto", false)) return TExcelColor::FromAutomatic(automaticKind);
  int32_t theme = 0;
  // A theme number that IsPrimaryThemeColor rejects falls through to rgb and indexed.
  if (cursor.GetAttributeAsNullableInt(u"theme", theme) && IsPrimaryThemeColor(theme))
    return TExcelColor::FromTheme(theme, tint);
  const std::u16string& rgb = cursor.GetAttribute(u"rgb");
  if (!rgb.empty()) return TExcelColor::FromArgb(XlsxHex(rgb), tint);
  int32_t indexed = -1;
  if (cursor.GetAttributeAsNullableInt(u"indexed", indexed) && indexed >= 0) {
    // The eight fixed colours come before the palette.
    if (indexed < 8) return TExcelColor::Create(TColorType::Indexed, TAutomaticColor::None, -1, true, tint, indexed - 7, 0);
    return TExcelColor::FromIndex(indexed - 7, tint);
  }
  // A colour with none of auto, a usable theme, rgb or a non-negative indexed gives the automatic
  // colour.
  return TExcelColor::FromAutomatic(automaticKind);
}

// ---- fills and borders ----

namespace {

// Names not listed, and a missing patternType, give None.
TXlrPatternStyle PatternFromName(std::u16string_view name) {
  switch (SwitchHash(name)) {
    case SwitchHash(u"solid"): return TXlrPatternStyle::Solid;
    case SwitchHash(u"mediumGray"): return TXlrPatternStyle::Gray50;
    case SwitchHash(u"darkGray"): return TXlrPatternStyle::Gray75;
    case SwitchHash(u"lightGray"): return TXlrPatternStyle::Gray25;
    case SwitchHash(u"darkHorizontal"): return TXlrPatternStyle::Horizontal;
    case SwitchHash(u"darkVertical"): return TXlrPatternStyle::Vertical;
    case SwitchHash(u"darkDown"): return TXlrPatternStyle::Down;
    case SwitchHash(u"darkUp"): return TXlrPatternStyle::Up;
    case SwitchHash(u"darkGrid"): return TXlrPatternStyle::Checker;
    case SwitchHash(u"darkTrellis"): return TXlrPatternStyle::SemiGray75;
    case SwitchHash(u"lightHorizontal"): return TXlrPatternStyle::LightHorizontal;
    case SwitchHash(u"lightVertical"): return TXlrPatternStyle::LightVertical;
    case SwitchHash(u"lightDown"): return TXlrPatternStyle::LightDown;
    case SwitchHash(u"lightUp"): return TXlrPatternStyle::LightUp;
    case SwitchHash(u"lightGrid"): return TXlrPatternStyle::Grid;
    case SwitchHash(u"lightTrellis"): return TXlrPatternStyle::CrissCross;
    case SwitchHash(u"gray125"): return TXlrPatternStyle::Gray16;
    case SwitchHash(u"gray0625"): return TXlrPatternStyle::Gray8;
    default: return TXlrPatternStyle::None;
  }
}

// Names not listed, such as "none", give None.
TXlrBorderStyle BorderStyleFromName(std::u16string_view name) {
  switch (SwitchHash(name)) {
    case SwitchHash(u"thin"): return TXlrBorderStyle::Thin;
    case SwitchHash(u"medium"): return TXlrBorderStyle::Medium;
    case SwitchHash(u"dashed"): return TXlrBorderStyle::Dashed;
    case SwitchHash(u"dotted"): return TXlrBorderStyle::Dotted;
    case SwitchHash(u"thick"): return TXlrBorderStyle::Thick;
    case SwitchHash(u"double"): return TXlrBorderStyle::Double;
    case SwitchHash(u"hair"): return TXlrBorderStyle::Hair;
    case SwitchHash(u"mediumDashed"): return TXlrBorderStyle::Medium_dashed;
    case SwitchHash(u"dashDot"): return TXlrBorderStyle::Dash_dot;
    case SwitchHash(u"mediumDashDot"): return TXlrBorderStyle::Medium_dash_dot;
    case SwitchHash(u"dashDotDot"): return TXlrBorderStyle::Dash_dot_dot;
    case SwitchHash(u"mediumDashDotDot"): return TXlrBorderStyle::Medium_dash_dot_dot;
    case SwitchHash(u"slantDashDot"): return TXlrBorderStyle::Slanted_dash_dot;
    default: return TXlrBorderStyle::None;
  }
}

}  // namespace

// Fills and borders are kept so that the fill and border indexes of the XFs point at
// real entries; gradients are kept as a solid fill of their first colour.
void TXlsxRecordLoader::ReadFills(TWorkbookGlobals& globals) {
  ForEachChild(DataStream, [&] {
    if (DataStream.RecordNameHash() != XlsxNames::fill) {
      DataStream.FinishTagAndIgnoreChildren();
      return;
    }
    TXlrFillPattern fill = TXlrFillPattern::Create();
    // A fill with neither a patternFill nor a gradientFill child keeps this None pattern.
    fill.Pattern = TXlrPatternStyle::None;
    ForEachChild(DataStream, [&] {
      const uint32_t kind = DataStream.RecordNameHash();
      if (kind == SwitchHash(u"patternFill")) {
        fill.Pattern = PatternFromName(DataStream.GetAttribute(u"patternType"));
        // Automatic colours follow from the pattern first. fgColor and bgColor children then
        // replace them one at a time.
        fill.FgColor = TExcelColor::FromAutomatic(GetDefaultFgAutoColor(fill.Pattern));
        fill.BgColor = TExcelColor::FromAutomatic(GetDefaultBgAutoColor(fill.Pattern));
        ForEachChild(DataStream, [&] {
          const uint32_t c = DataStream.RecordNameHash();
          if (c == SwitchHash(u"fgColor"))
            fill.FgColor = TXlsxColorReaderWriter::GetColor(DataStream, GetDefaultFgAutoColor(fill.Pattern));
          else if (c == SwitchHash(u"bgColor"))
            fill.BgColor = TXlsxColorReaderWriter::GetColor(DataStream, GetDefaultBgAutoColor(fill.Pattern));
          DataStream.FinishTagAndIgnoreChildren();
        });
      } else if (kind == SwitchHash(u"gradientFill")) {
        // Only the first color child found across all stops is kept, as FgColor. BgColor keeps
        // what Create gave.
        bool haveColor = false;
        fill.Pattern = TXlrPatternStyle::Solid;
        ForEachChild(DataStream, [&] {
          if (DataStream.RecordNameHash() == SwitchHash(u"stop")) {
            ForEachChild(DataStream, [&] {
              if (!haveColor && DataStream.RecordNameHash() == XlsxNames::color) {
                fill.FgColor = TXlsxColorReaderWriter::GetColor(DataStream, TAutomaticColor::DefaultBackground);
                haveColor = true;
              }
              DataStream.FinishTagAndIgnoreChildren();
            });
          } else {
            DataStream.FinishTagAndIgnoreChildren();
          }
        });
      } else {
        DataStream.FinishTagAndIgnoreChildren();
      }
    });
    // Every fill element reaches AddForced, including ones whose children were all skipped.
    CheckStyleRoom(globals.Patterns().Get_Count());
    globals.Patterns().AddForced(fill);
  });
}

void TXlsxRecordLoader::ReadBorders(TWorkbookGlobals& globals) {
  ForEachChild(DataStream, [&] {
    if (DataStream.RecordNameHash() != XlsxNames::border) {
      DataStream.FinishTagAndIgnoreChildren();
      return;
    }
    TXlrBorders borders = TXlrBorders::Create();
    const bool up = DataStream.GetAttributeAsBool(u"diagonalUp", false);
    const bool down = DataStream.GetAttributeAsBool(u"diagonalDown", false);
    // With both flags set the diagonal is Both. A single flag gives that direction, and neither
    // gives None.
    borders.DiagonalStyle = up && down ? TXlrDiagonalBorder::Both
                            : up       ? TXlrDiagonalBorder::DiagUp
                            : down     ? TXlrDiagonalBorder::DiagDown
                                       : TXlrDiagonalBorder::None;
    ForEachChild(DataStream, [&] {
      TXlrOneBorder* side = nullptr;
      switch (DataStream.RecordNameHash()) {
        case SwitchHash(u"left"):
        // start and end are read as left and right.
        case SwitchHash(u"start"): side = &borders.Left; break;
        case SwitchHash(u"right"):
        case SwitchHash(u"end"): side = &borders.Right; break;
        case SwitchHash(u"top"): side = &borders.Top; break;
        case SwitchHash(u"bottom"): side = &borders.Bottom; break;
        case SwitchHash(u"diagonal"): side = &borders.Diagonal; break;
        default: break;
      }
      if (!side) {
        DataStream.FinishTagAndIgnoreChildren();
        return;
      }
      // Each recognised side starts from the named style and DefaultForeground. A color child then
      // replaces that colour, and a later side element of the same name overwrites the earlier
      // one.
      side->FStyle = BorderStyleFromName(DataStream.GetAttribute(u"style"));
      side->FColor = TExcelColor::FromAutomatic(TAutomaticColor::DefaultForeground);
      ForEachChild(DataStream, [&] {
        if (DataStream.RecordNameHash() == XlsxNames::color)
          side->FColor = TXlsxColorReaderWriter::GetColor(DataStream, TAutomaticColor::DefaultForeground);
        DataStream.FinishTagAndIgnoreChildren();
      });
    });
    // Like fills, every border element is added, whatever its children held.
    CheckStyleRoom(globals.Borders().Get_Count());
    globals.Borders().AddForced(borders);
  });
}

// ---- XF records ----

void TXlsxRecordLoader::ReadXFs(TWorkbookGlobals& globals, bool isStyle) {
  ForEachChild(DataStream, [&] {
    if (SwitchString(DataStream.RecordName()) == SwitchString(u"xf"))
      ReadXF(globals, isStyle);
    else
      DataStream.FinishTagAndIgnoreChildren();
  });
}

void TXlsxRecordLoader::ReadXF(TWorkbookGlobals& globals, bool isStyle) {
  TOpenXmlReader& c = DataStream;
  // Font 4 does not exist in the binary numbering: .xlsx font 4 is FONT 5.
  // (A number past any font stays as it is, rather than overflow.)
  int32_t fontId = c.GetAttributeAsInt(u"fontId", 0);
  // fontId 3 stays 3, 4 becomes 5, and 2147483647 stays as it is.
  if (fontId >= 4 && fontId < std::numeric_limits<int32_t>::max()) fontId += 1;
  // A missing numFmtId means 0 here, unlike -1 in ReadNumFmts.
  const int32_t numFmtId = NumFmtId(c, 0);
  const int32_t fillId = c.GetAttributeAsInt(u"fillId", 0);
  const int32_t borderId = c.GetAttributeAsInt(u"borderId", 0);
  const int32_t xfId = c.GetAttributeAsInt(u"xfId", 0);
  const bool quotePrefix = c.GetAttributeAsBool(u"quotePrefix", false);
  const bool pivotButton = c.GetAttributeAsBool(u"pivotButton", false);
  // A style XF says what it applies; a cell XF is linked to its style in what it does not.
  auto linked = [&](std::u16string_view name) {
    // For a style XF, a missing applyFont links the font (true). For a cell XF, applyFont="1"
    // unlinks it (false), and a missing one leaves it linked.
    return isStyle ? c.GetAttributeAsBool(name, true) : !c.GetAttributeAsBool(name, false);
  };
  TLinkedStyle linkedStyle;
  linkedStyle.FAutomaticChoose = false;
  linkedStyle.FLinkedNumericFormat = linked(u"applyNumberFormat");
  linkedStyle.FLinkedFont = linked(u"applyFont");
  linkedStyle.FLinkedAlignment = linked(u"applyAlignment");
  linkedStyle.FLinkedBorder = linked(u"applyBorder");
  linkedStyle.FLinkedFill = linked(u"applyFill");
  linkedStyle.FLinkedProtection = linked(u"applyProtection");

  // These defaults stand when the xf has no alignment or protection child.
  THXlrAlignment hAlign = THXlrAlignment::general;
  TVXlrAlignment vAlign = TVXlrAlignment::bottom;
  int32_t rotation = 0, indent = 0, readingOrder = 0, relativeIndent = 0;
  bool wrapText = false, justifyLast = false, shrinkToFit = false, locked = true, hidden = false;
  ForEachChild(c, [&] {
    switch (c.RecordNameHash()) {
      case XlsxNames::alignment:
        switch (SwitchHash(c.GetAttribute(u"horizontal"))) {
          case XlsxNames::general: hAlign = THXlrAlignment::general; break;
          case XlsxNames::left: hAlign = THXlrAlignment::left; break;
          case XlsxNames::center: hAlign = THXlrAlignment::center; break;
          case XlsxNames::right: hAlign = THXlrAlignment::right; break;
          case XlsxNames::fill: hAlign = THXlrAlignment::fill; break;
          case XlsxNames::justify: hAlign = THXlrAlignment::justify; break;
          case XlsxNames::centerContinuous: hAlign = THXlrAlignment::center_across_selection; break;
          case XlsxNames::distributed: hAlign = THXlrAlignment::distributed; break;
          default: break;
        }
        switch (SwitchHash(c.GetAttribute(u"vertical"))) {
          case XlsxNames::top: vAlign = TVXlrAlignment::top; break;
          case XlsxNames::center: vAlign = TVXlrAlignment::center; break;
          case XlsxNames::bottom: vAlign = TVXlrAlignment::bottom; break;
          case XlsxNames::justify: vAlign = TVXlrAlignment::justify; break;
          case XlsxNames::distributed: vAlign = TVXlrAlignment::distributed; break;
          default: break;
        }
        // The values are read raw and clamped at construction: rotation and indent to 0..255,
        // readingOrder to 0..2. relativeIndent is stored unclamped.
        rotation = c.GetAttributeAsInt(u"textRotation", 0);
        indent = c.GetAttributeAsInt(u"indent", 0);
        readingOrder = c.GetAttributeAsInt(u"readingOrder", 0);
        relativeIndent = c.GetAttributeAsInt(u"relativeIndent", 0);
        wrapText = c.GetAttributeAsBool(u"wrapText", false);
        justifyLast = c.GetAttributeAsBool(u"justifyLastLine", false);
        shrinkToFit = c.GetAttributeAsBool(u"shrinkToFit", false);
        break;
      case XlsxNames::protection:
        locked = c.GetAttributeAsBool(u"locked", true);
        hidden = c.GetAttributeAsBool(u"hidden", false);
        break;
      default: break;
    }
    c.FinishTagAndIgnoreChildren();
  });

  // An indent of 300 becomes 255, and a textRotation of -5 becomes 0.
  auto xf = std::make_unique<TXFRecord>(
      fontId, linkedStyle, pivotButton, static_cast<uint8_t>(ClampToInt(indent, 0, 255)),
      static_cast<uint8_t>(ClampToInt(readingOrder, 0, 2)), static_cast<uint8_t>(ClampToInt(rotation, 0, 255)),
      quotePrefix, shrinkToFit, wrapText, hidden, locked, vAlign, hAlign, xfId, isStyle, borderId, fillId, numFmtId);
  xf->FAlignment.JustLast = justifyLast;
  xf->FAlignment.RelativeIndent = relativeIndent;
  TXFRecordList& list = isStyle ? globals.StyleXF() : globals.CellXF();
  // The room check uses the chosen list's count, so cell XFs and style XFs each have their own
  // limit.
  CheckStyleRoom(list.Get_Count(), true);
  list.Add(std::move(xf));
}

void TXlsxRecordLoader::ReadCellStyles(TWorkbookGlobals& globals) {
  ForEachChild(DataStream, [&] {
    if (DataStream.RecordNameHash() == XlsxNames::cellStyle) {
      // A missing builtinId or iLevel is passed as -1, and a missing xfId as 0.
      CheckStyleRoom(globals.Styles().Get_Count());
      globals.Styles().Add(TStyleRecord::CreateFromXlsx(
          DataStream.GetAttribute(u"name"), DataStream.GetAttributeAsInt(u"xfId", 0),
          DataStream.GetAttributeAsInt(u"builtinId", -1), DataStream.GetAttributeAsInt(u"iLevel", -1),
          DataStream.GetAttributeAsBool(u"hidden", false), DataStream.GetAttributeAsBool(u"customBuiltin", false)));
    }
    // cellStyle and unknown children alike are finished here.
    DataStream.FinishTagAndIgnoreChildren();
  });
}

void TXlsxRecordLoader::ReadColors(TWorkbookGlobals& globals) {
  ForEachChild(DataStream, [&] {
    // Only indexedColors is read; the other children of colors are skipped whole.
    if (DataStream.RecordNameHash() == XlsxNames::indexedColors)
      ReadIndexedColors(globals);
    else
      DataStream.FinishTagAndIgnoreChildren();
  });
}

void TXlsxRecordLoader::ReadIndexedColors(TWorkbookGlobals& globals) {
  // count counts only rgbColor elements, so children of other names do not shift palette
  // positions.
  int32_t count = 0;
  ForEachChild(DataStream, [&] {
    if (DataStream.RecordNameHash() == XlsxNames::rgbColor) {
      // Entries 0-7 are the fixed colours, and the palette holds 56 after them.
      if (count >= 8 && count < 64) {
        // Alpha is forced opaque: "00FF0000" reads as 0xFFFF0000, and a missing rgb gives
        // 0xFF000000.
        const uint32_t argb = DataStream.GetAttributeAsHex(u"rgb", 0) | 0xFF000000u;
        globals.SetColorPalette(count - 8, TUIColor::FromArgb(argb));
      }
      ++count;
    }
    DataStream.FinishTagAndIgnoreChildren();
  });
}

namespace {
// constinit makes this constant-initialised, so Instance() is usable from other static
// initialisers without depending on their order.
constinit const TNeverDestroyed<const TXlsxRecordLoaderFactory> gFactory;
}  // namespace

const TXlsxRecordLoaderFactory& TXlsxRecordLoaderFactory::Instance() { return *gFactory; }

}  // namespace xlr
