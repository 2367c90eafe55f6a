/*
 * Implements the workbook-wide state that every sheet shares. LoadFromStream reads the globals
 * substream record by record through the loader, with a temporary workbook loader collecting
 * extended XF data; it then fills in any records a usable workbook needs and shares the border and
 * fill indexes among the XFs. The window accessors check the window index against the WINDOW1
 * array. The format helpers resolve XF indexes against the font, style, border, pattern and
 * number-format lists this class owns. The workbook options are read from, and written into, small
 * kept records whose absence stands for the default value.
 */
#include "xlr/model/WorkbookGlobals.h"

#include "xlr/core/XlrMessages.h"
#include "xlr/model/BaseRecord.h"
#include "xlr/model/Biff8XFMap.h"
#include "xlr/model/BorderList.h"
#include "xlr/model/FontRecord.h"
#include "xlr/model/FontRecordList.h"
#include "xlr/model/FormatRecordList.h"
#include "xlr/model/RecordList.h"
#include "xlr/model/PaletteRecord.h"
#include "xlr/model/RecordLoader.h"
#include "xlr/model/SST.h"
#include "xlr/model/StyleRecordList.h"
#include "xlr/model/XFExtRecord.h"
#include "xlr/model/WorkbookLoader.h"
#include "xlr/model/XFRecordList.h"
#include "xlr/model/XlrFont.h"
#include "xlr/model/XlrFormat.h"

namespace xlr {

namespace {

// Throws with the allowed range 0..count-1; when count is 0 the upper bound reported is -1.
[[noreturn]] void WindowOutOfRange(int32_t window, int32_t count) {
  TXlrMessages::ThrowException(TXlrErr::ErrInvalidValue,
                               {std::u16string(u"Window"), int64_t(window), int64_t(0), int64_t(count - 1)});
}

// Future-record header (12 bytes) followed by one 32-bit value: the body of the small
// workbook options records.
std::unique_ptr<TxBaseRecord> FrtFlagRecord(int32_t id, uint32_t value) {
  // 16 bytes: the record id, little-endian, in bytes 0-1, and the value at byte 12. Only the low
  // byte of value is written, which is enough for the flag value 1 that the callers here pass.
  std::vector<uint8_t> body(16, 0);
  body[0] = static_cast<uint8_t>(id & 0xFF);
  body[1] = static_cast<uint8_t>(id >> 8);
  body[12] = static_cast<uint8_t>(value);
  return std::make_unique<TxBaseRecord>(id, std::move(body));
}

uint32_t FrtValue(const TxBaseRecord& r, int32_t offset) {
  // A body too short to hold 4 bytes at offset reads as 0, so a truncated record counts as "off".
  return r.Reader().Has(static_cast<size_t>(offset), 4) ? r.GetCardinal(offset) : 0;
}

// Record ids of the kept option records. Those built here also carry the id in their future-record
// header.
constexpr int32_t IdBookBool = 0x00DA;
constexpr int32_t IdObProj = 0x00D3;
constexpr int32_t IdCodeName = 0x01BA;
constexpr int32_t IdMTRSettings = 0x089A;
constexpr int32_t IdForceFullCalculation = 0x08A3;
constexpr int32_t IdCompressPictures = 0x089B;
constexpr int32_t IdCompat12 = 0x088C;

}  // namespace

TBaseSection::TBaseSection() = default;
TBaseSection::~TBaseSection() = default;

// Every list is created here, so the accessors dereference them without checks. FBiff8XF and
// FPalette stay null until InitBiff8X or a palette is set.
TWorkbookGlobals::TWorkbookGlobals(TCoreExcelFile* workbook)
    : FWorkbook(workbook),
      FFonts(std::make_unique<TFontRecordList>()),
      FFormats(std::make_unique<TFormatRecordList>()),
      FStyleXF(std::make_unique<TXFRecordList>()),
      FCellXF(std::make_unique<TXFRecordList>()),
      FStyles(std::make_unique<TStyleRecordList>()),
      FSST(std::make_unique<TSST>()),
      FBorders(std::make_unique<TBorderList>()),
      FPatterns(std::make_unique<TPatternList>()),
      FFutureRecords(std::make_unique<TMiscRecordList>()) {}

// Defined here, where the forward-declared list types are complete, because unique_ptr needs the
// complete type to destroy them.
TWorkbookGlobals::~TWorkbookGlobals() = default;

// ---- loading

void TWorkbookGlobals::LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof) {
  // Lives only for the globals substream. The loader reaches it through the pointer set on the
  // next line.
  auto workbookLoader = std::make_unique<TWorkbookLoader>();
  loader.SetWorkbookLoader(workbookLoader.get());
  try {
    int32_t id = 0;
    do {
      // The id is taken before LoadRecord advances, so the EOF record itself is loaded and only
      // then does the loop stop.
      id = loader.RecordHeader.Id;
      loader.LoadRecord(true);
    } while (id != TEOFRecord::RecordId);

    // XFEXT data is merged only when the XF count and CRC seen by the workbook loader match those
    // the record loader computed. It also needs a non-empty XFEXT list, a version other than
    // Excel2003 and an existing XF map.
    if (workbookLoader->XFCount == loader.XFCount && workbookLoader->XFCRC == loader.XFCRC &&
        !workbookLoader->XFExtList.empty() && loader.XlsBiffVersion != TXlsBiffVersion::Excel2003 && FBiff8XF) {
      FBiff8XF->AddExt(workbookLoader->XFExtList, *FFonts, *FBorders, *FPatterns);
    }
  } catch (...) {
    // workbookLoader is destroyed as the exception unwinds, so the loader must not keep pointing
    // at it.
    loader.SetWorkbookLoader(nullptr);
    throw;
  }
  loader.SetWorkbookLoader(nullptr);
  workbookLoader.reset();

  // Runs before AddBiff8Outlines and MakeXFUnique, so the minimum style and cell XFs are already
  // there. A BOF is created only when none was passed.
  EnsureRequiredRecords(bof == nullptr);
  FStyles->AddBiff8Outlines(FStyleXF->Get_Count());
  MakeXFUnique();
  // The passed BOF replaces any BOF set while loading.
  if (bof) SetBOF(std::move(bof));
}

void TWorkbookGlobals::EnsureRequiredRecords(bool addBOF) {
  if (addBOF && !FBOF()) SetBOF(TBOFRecord::CreateEmptyWorkbook(4, -1));
  if (!FEOF()) SetEOF(std::make_unique<TEOFRecord>());
  if (Window1.empty()) AddNewEmptyWindow1();
  TXFRecordList::EnsureMinimumCellXFs(*this);
  TXFRecordList::EnsureMinimumStyles(*this);
  // Ordered so the minimum XFs exist before the font check; the font check only guarantees that
  // the font list is not empty.
  if (FFonts->Get_Count() == 0) FFonts->Add(std::make_unique<TFontRecord>(TXlrFont(), false));
}

// MakeUnique returns the shared index for an XF's border or fill. The XF is rewritten through
// InvalidateCache only when an index changed, so unchanged XFs keep their cached state.
void TWorkbookGlobals::MakeXFUnique() {
  for (TXFRecordList* list : {FCellXF.get(), FStyleXF.get()}) {
    for (int32_t i = 0; i < list->Get_Count(); ++i) {
      TXFRecord* xf = list->Get_Item(i);
      const int32_t border = FBorders->MakeUnique(xf->FBorders);
      const int32_t fill = FPatterns->MakeUnique(xf->FFillPattern);
      if (border != xf->FBorders || fill != xf->FFillPattern) {
        list->InvalidateCache(i, [&](TXFRecord& r) {
          r.FBorders = border;
          r.FFillPattern = fill;
        });
      }
    }
  }
}

// ---- sheet directory

const std::u16string& TWorkbookGlobals::GetSheetName(int32_t index) const {
  return FBoundSheets.BoundSheets().GetSheetName(index);
}

void TWorkbookGlobals::SetSheetName(int32_t index, const std::u16string& name) {
  // The old name is renamed in the name index first. When that throws for a taken name, the
  // directory entry is still unchanged.
  const std::u16string valid = TSheetNameList::MakeValidSheetName(name);
  FBoundSheets.SheetNames().Rename(GetSheetName(index), valid);
  FBoundSheets.BoundSheets().SetSheetName(index, valid);
}

TXlsSheetVisible TWorkbookGlobals::GetSheetVisible(int32_t index) const {
  return FBoundSheets.BoundSheets().GetSheetVisible(index);
}

void TWorkbookGlobals::SetSheetVisible(int32_t index, TXlsSheetVisible value) {
  FBoundSheets.BoundSheets().SetSheetVisible(index, value);
}

uint16_t TWorkbookGlobals::SheetOptionFlags(int32_t index) const {
  return FBoundSheets.BoundSheets().Get_Item(index).OptionFlags;
}

void TWorkbookGlobals::SheetSetOffset(int32_t index, int64_t offset) {
  FBoundSheets.BoundSheets().Get_Item(index).SetOffset(offset);
}

const std::u16string& TWorkbookGlobals::SheetRelationshipId(int32_t index) const {
  return FBoundSheets.BoundSheets().Get_Item(index).XlsxRelationshipId;
}

void TWorkbookGlobals::AddBoundSheetFromFile(uint32_t tabId, std::unique_ptr<TBoundSheetRecord> record) {
  FBoundSheets.AddFromFile(std::move(record));
  FBoundSheets.AddTabIdFromFile(tabId);
}

// ---- windows

TWindow1Record& TWorkbookGlobals::GetWindow1(int32_t window) const {
  // A slot that AddNewWindow1 created but the caller has not filled yet is null and counts as out
  // of range.
  if (window < 0 || window >= Window1Count() || !Window1[static_cast<size_t>(window)])
    WindowOutOfRange(window, Window1Count());
  return *Window1[static_cast<size_t>(window)];
}

int32_t TWorkbookGlobals::GetActiveSheet(int32_t window) const { return GetWindow1(window).Get_ActiveSheet(); }

void TWorkbookGlobals::SetActiveSheet(int32_t window, int32_t sheet) {
  GetWindow1(window).Set_ActiveSheet(static_cast<uint16_t>(sheet));
}

int32_t TWorkbookGlobals::GetFirstSheetVisible(int32_t window) const {
  return GetWindow1(window).Get_FirstSheetVisible();
}

void TWorkbookGlobals::SetFirstSheetVisible(int32_t window, int32_t tab) {
  GetWindow1(window).Set_FirstSheetVisible(static_cast<uint16_t>(tab));
}

// Bits outside 0x3B are hidden from callers.
uint16_t TWorkbookGlobals::GetWindowOptions(int32_t window) const { return GetWindow1(window).Get_Options() & 0x3B; }

void TWorkbookGlobals::SetWindowsOptions(int32_t window, uint16_t value) {
  auto& w = GetWindow1(window);
  // The stored bits of 0xC4 survive and the caller's bits of 0x3B replace the rest. Since
  // 0x3B|0xC4 is 0xFF, bits above 0xFF end up cleared.
  w.Set_Options(static_cast<uint16_t>((value & 0x3B) | (w.Get_Options() & 0xC4)));
}

void TWorkbookGlobals::AddNewWindow1() { Window1.emplace_back(); }

TWindow1Record& TWorkbookGlobals::AddNewEmptyWindow1() { return AddWindow1(TWindow1Record::CreateDefault()); }

TWindow1Record& TWorkbookGlobals::AddWindow1(std::unique_ptr<TWindow1Record> window) {
  if (Window1Count() >= MaxWindow1Count) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  Window1.push_back(std::move(window));
  return *Window1.back();
}

// ---- formats

void TWorkbookGlobals::InitBiff8X() { FBiff8XF = std::make_unique<TBiff8XFMap>(FStyleXF.get(), FCellXF.get()); }

void TWorkbookGlobals::DestroyBiff8X() { FBiff8XF.reset(); }

TXlrFormat TWorkbookGlobals::GetCellFormat(int32_t xf) const {
  // An empty list gives a default format instead of failing. Any other bad index falls back to XF
  // 0.
  if (FCellXF->Get_Count() == 0) return TXlrFormat();
  if (xf < 0 || xf >= FCellXF->Get_Count()) xf = 0;
  return FCellXF->Get_Item(xf)->XlrFormat(*FStyles, *FFonts, *FPatterns, *FBorders, *FFormats);
}

TXlrFormat TWorkbookGlobals::GetStyleFormat(int32_t xf) const {
  if (FStyleXF->Get_Count() == 0) return TXlrFormat();
  if (xf < 0 || xf >= FStyleXF->Get_Count()) xf = 0;
  return FStyleXF->Get_Item(xf)->XlrFormat(*FStyles, *FFonts, *FPatterns, *FBorders, *FFormats);
}

TXlrFont TWorkbookGlobals::GetDefaultFont() const {
  int32_t xf = FStyles->GetStyle(u"Normal");
  if (xf < 0 || xf >= FStyleXF->Get_Count()) xf = 0;
  int32_t font = FStyleXF->Get_Count() == 0 ? 0 : FStyleXF->Get_Item(xf)->FFontIndex;
  // The index comes from the file: one that names no font of the list gives font 0.
  const int32_t position = font < 4 ? font : font - 1;
  if (font < 0 || font == 4 || position >= FFonts->Get_Count()) font = 0;
  return FFonts->GetFont(font);
}

int32_t TWorkbookGlobals::AddStyleFormat(const TXlrFormat& format, const std::u16string& name) {
  TXlrFormat style = format;
  style.IsStyle = true;
  const int32_t existing = FStyles->GetStyle(name);
  // An unknown name, or one whose index is outside the style XF list, appends a new style XF and
  // returns its index.
  if (existing < 0 || existing >= FStyleXF->Get_Count())
    return FStyleXF->Add(TXFRecord::CreateFromFormat(style, false, *this, false));
  // Style XF 0 also carries font 0.
  auto xf = TXFRecord::CreateFromFormat(style, existing == 0, *this, false);
  // The existing XF is overwritten in place, so its index, and every cell XF pointing at it, stays
  // valid.
  FStyleXF->InvalidateCache(existing, [&](TXFRecord& r) { CopyXFContent(r, *xf); });
  // Cell XFs that inherit parts of this style pick up the new values.
  UpdateChangedStyleInCellXF(existing);
  return existing;
}

// Only these fields are copied; anything else in target is left as it was.
void TWorkbookGlobals::CopyXFContent(TXFRecord& target, const TXFRecord& source) {
  target.FFontIndex = source.FFontIndex;
  target.FBorders = source.FBorders;
  target.FFillPattern = source.FFillPattern;
  target.NumberFormat = source.NumberFormat;
  target.F123Prefix = source.F123Prefix;
  target.FSxButton = source.FSxButton;
  target.FLinkedStyle = source.FLinkedStyle;
  target.FIsStyle = source.FIsStyle;
  target.FParent = source.FParent;
  target.FAlignment = source.FAlignment;
  target.FProtection = source.FProtection;
}

void TWorkbookGlobals::UpdateChangedStyleInCellXF(int32_t styleXF) {
  // Cell XFs linked to the style in some respect take that part of it.
  const TXFRecord& style = *FStyleXF->Get_Item(styleXF);
  for (int32_t i = 0; i < FCellXF->Get_Count(); ++i) {
    const TXFRecord& cell = *FCellXF->Get_Item(i);
    if (cell.FParent != styleXF) continue;
    // Copied before InvalidateCache, whose callback may rewrite the record.
    const TLinkedStyle linked = cell.FLinkedStyle;
    FCellXF->InvalidateCache(i, [&](TXFRecord& r) {
      if (linked.FLinkedNumericFormat) r.NumberFormat = style.NumberFormat;
      if (linked.FLinkedFont) r.FFontIndex = style.FFontIndex;
      if (linked.FLinkedAlignment) r.FAlignment = style.FAlignment;
      if (linked.FLinkedBorder) r.FBorders = style.FBorders;
      if (linked.FLinkedFill) r.FFillPattern = style.FFillPattern;
      if (linked.FLinkedProtection) r.FProtection = style.FProtection;
    });
  }
}

void TWorkbookGlobals::SetPalette(std::unique_ptr<TPaletteRecord> palette) { FPalette = std::move(palette); }

TUIColor TWorkbookGlobals::GetRgbColorPalette(int32_t i) const {
  return FPalette ? FPalette->GetRgbColor(i) : TPaletteRecord::StandardRgbColor(i);
}

uint32_t TWorkbookGlobals::GetLongColorPalette(int32_t i, uint32_t defaultColor) const {
  // Checks the range itself, so palette records never see an index outside 0..55.
  if (i < 0 || i >= TPaletteRecord::Count()) return defaultColor;
  return FPalette ? FPalette->GetColor(i) : TPaletteRecord::StandardColor(i);
}

bool TWorkbookGlobals::PaletteContainsColor(TUIColor color) const {
  return FPalette ? FPalette->ContainsColor(color) : TPaletteRecord::StandardContainsColor(color);
}

void TWorkbookGlobals::SetColorPalette(int32_t i, TUIColor color) {
  // A standard palette is created first, so every entry except i keeps its standard colour.
  if (!FPalette) FPalette = TPaletteRecord::CreateStandard();
  FPalette->SetColor(i, color);
}

// ---- options

void TWorkbookGlobals::Set_HasMacro(bool value) {
  // Turning macros off drops both OBPROJ and OBNOMACROS. Turning them on adds an empty OBPROJ only
  // when none exists.
  if (!value) {
    ObjProj.reset();
    ObNoMacros.reset();
  } else if (!ObjProj) {
    ObjProj = std::make_unique<TxBaseRecord>(IdObProj, std::vector<uint8_t>{});
  }
}

std::u16string TWorkbookGlobals::Get_CodeName() const {
  if (!CodeNameRecord) return {};
  // XLUnicodeString: u16 count, option byte, 8- or 16-bit characters.
  const TSpanReader r = CodeNameRecord->Reader();
  // A body shorter than the 3-byte header reads as no code name.
  if (!r.Has(0, 3)) return {};
  const size_t count = r.U16(0);
  const bool wide = (r.U8(2) & 1) != 0;
  std::u16string text;
  // Wide text puts character i at byte 3+2i; for a count of 3 that is bytes 3, 5 and 7. Narrow
  // text puts it at byte 3+i.
  for (size_t i = 0; i < count; ++i) text.push_back(wide ? static_cast<char16_t>(r.U16(3 + 2 * i)) : r.U8(3 + i));
  return text;
}

void TWorkbookGlobals::SetCodeName(const std::u16string& name) {
  // An empty name removes the record, so Get_CodeName returns empty again.
  if (name.empty()) {
    CodeNameRecord.reset();
    return;
  }
  // Always written as 16-bit text (option byte 1), each character little-endian. This matches the
  // wide branch of Get_CodeName.
  std::vector<uint8_t> body{static_cast<uint8_t>(name.size() & 0xFF), static_cast<uint8_t>(name.size() >> 8), 1};
  for (char16_t c : name) {
    body.push_back(static_cast<uint8_t>(c & 0xFF));
    body.push_back(static_cast<uint8_t>(c >> 8));
  }
  CodeNameRecord = std::make_unique<TxBaseRecord>(IdCodeName, std::move(body));
}

void TWorkbookGlobals::EnsureBookBool() {
  if (!BookBool) BookBool = std::make_unique<TxBaseRecord>(IdBookBool, std::vector<uint8_t>{0, 0});
}

namespace {
uint16_t BookBoolFlags(const std::unique_ptr<TxBaseRecord>& r) {
  // A missing or short BOOKBOOL reads as flags 0, which gives each option its default.
  return r && r->Reader().Has(0, 2) ? r->GetWord(0) : 0;
}
}  // namespace

// Bit 0 set means the values are not saved, so the test is inverted.
bool TWorkbookGlobals::Get_SaveExternalLinkValues() const { return (BookBoolFlags(BookBool) & 0x01) == 0; }

void TWorkbookGlobals::Set_SaveExternalLinkValues(bool value) {
  EnsureBookBool();
  const uint16_t f = BookBoolFlags(BookBool);
  BookBool->SetWord(0, static_cast<uint16_t>(value ? (f & ~0x01) : (f | 0x01)));
}

bool TWorkbookGlobals::Get_HideBorderUnselLists() const { return (BookBoolFlags(BookBool) & 0x100) != 0; }

void TWorkbookGlobals::Set_HideBorderUnselLists(bool value) {
  EnsureBookBool();
  const uint16_t f = BookBoolFlags(BookBool);
  BookBool->SetWord(0, static_cast<uint16_t>(value ? (f | 0x100) : (f & ~0x100)));
}

int32_t TWorkbookGlobals::Get_UpdateLinks() const { return (BookBoolFlags(BookBool) >> 5) & 3; }

void TWorkbookGlobals::Set_UpdateLinks(int32_t value) {
  EnsureBookBool();
  const uint16_t f = BookBoolFlags(BookBool);
  // The update mode lives in bits 5-6. For example, flags 0x0101 with value 2 give (0x0101 &
  // ~0x60) | 0x40 = 0x0141.
  BookBool->SetWord(0, static_cast<uint16_t>((f & ~0x60) | ((value & 3) << 5)));
}

int32_t TWorkbookGlobals::Get_MultithreadRecalc() const {
  if (!MTRSettings) return -1;
  if (FrtValue(*MTRSettings, 12) == 0) return -1;  // multithreading off
  // Byte 12 is the on flag and byte 16 says whether byte 20 holds a thread count. For example, a
  // body of 1, 1, 4 reads as 4 threads, and 1, 0 reads as 0.
  return FrtValue(*MTRSettings, 16) ? static_cast<int32_t>(FrtValue(*MTRSettings, 20)) : 0;
}

void TWorkbookGlobals::Set_MultithreadRecalc(int32_t value) {
  if (value < 0) {
    MTRSettings.reset();
    return;
  }
  // Enabled; 0 threads means "as many as the machine has".
  std::vector<uint8_t> body(24, 0);
  body[0] = static_cast<uint8_t>(IdMTRSettings & 0xFF);
  body[1] = static_cast<uint8_t>(IdMTRSettings >> 8);
  body[12] = 1;
  // Value 0 writes flag 0, which Get_MultithreadRecalc reads back as 0. Value 4 writes flag 1 and
  // count 4, which reads back as 4.
  body[16] = value > 0 ? 1 : 0;
  for (int k = 0; k < 4; ++k) body[static_cast<size_t>(20 + k)] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * k));
  MTRSettings = std::make_unique<TxBaseRecord>(IdMTRSettings, std::move(body));
}

bool TWorkbookGlobals::Get_ForceFullRecalc() const { return ForceFullCalculation && FrtValue(*ForceFullCalculation, 12) != 0; }

void TWorkbookGlobals::Set_ForceFullRecalc(bool value) {
  // The absent record is the default, so false removes it rather than storing 0.
  if (!value) ForceFullCalculation.reset();
  else ForceFullCalculation = FrtFlagRecord(IdForceFullCalculation, 1);
}

bool TWorkbookGlobals::Get_AutoCompressPictures() const { return CompressPictures && FrtValue(*CompressPictures, 12) != 0; }

void TWorkbookGlobals::Set_AutoCompressPictures(bool value) {
  if (!value) CompressPictures.reset();
  else CompressPictures = FrtFlagRecord(IdCompressPictures, 1);
}

bool TWorkbookGlobals::Get_CheckCompatibility() const {
  // COMPAT12 holds "no compatibility check".
  return !Compat12 || FrtValue(*Compat12, 12) == 0;
}

void TWorkbookGlobals::Set_CheckCompatibility(bool value) {
  // True restores the default by dropping the record.
  if (value) Compat12.reset();
  else Compat12 = FrtFlagRecord(IdCompat12, 1);
}

}  // namespace xlr
