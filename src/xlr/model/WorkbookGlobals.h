// What all sheets of a workbook share: the sheet directory, the workbook windows, the
// format tables, the shared strings, the date system and the workbook options. The
// binary loaders fill it while the globals substream is read (LoadFromStream); the
// package loader fills it from the workbook and styles parts and then calls
// EnsureRequiredRecords(true) and MakeXFUnique.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "xlr/core/UIColor.h"
#include "xlr/model/BOFRecord.h"
#include "xlr/model/BoundSheet.h"
#include "xlr/model/Window1Record.h"
#include "xlr/model/XlsTypes.h"

namespace xlr {

class TBaseRecordLoader;
class TMiscRecordList;
class TFontRecordList;
class TFormatRecordList;
class TXFRecordList;
class TXFRecord;
class TStyleRecordList;
class TSST;
class TBorderList;
class TPatternList;
class TBiff8XFMap;
class TPaletteRecord;
struct TXlrFont;
struct TXlrFormat;
class TCoreExcelFile;

// Calculation settings from their records (kept; the reader does not calculate).
struct TCalcOptions {
  int32_t CalcMode = 1;
  int32_t CalcCount = 100;
  bool A1RefMode = true;
  bool IterationEnabled = false;
  double Delta = 0.001;
  bool SaveRecalc = true;
};

// Section base: a BOF and an EOF record, both owned.
class TBaseSection {
public:
  TBaseSection();
  virtual ~TBaseSection();
  TBaseSection(const TBaseSection&) = delete;
  TBaseSection& operator=(const TBaseSection&) = delete;

  TBOFRecord* FBOF() const { return FBof.get(); }
  TEOFRecord* FEOF() const { return FEof.get(); }
  void SetBOF(std::unique_ptr<TBOFRecord> bof) { FBof = std::move(bof); }
  void SetEOF(std::unique_ptr<TEOFRecord> eof) { FEof = std::move(eof); }

  virtual void LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof) = 0;

private:
  std::unique_ptr<TBOFRecord> FBof;
  std::unique_ptr<TEOFRecord> FEof;
};

class TWorkbookGlobals : public TBaseSection {
public:
  explicit TWorkbookGlobals(TCoreExcelFile* workbook = nullptr);
  ~TWorkbookGlobals() override;

  // Binary globals: records until the EOF, then XFEXT (only when XFCRC matches),
  // EnsureRequiredRecords, the outline styles and MakeXFUnique; bof may be null.
  void LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof) override;

  // A BOF (when addBOF and none), an EOF, one default WINDOW1, the minimum cell and
  // style XFs, and one font when there is none.
  void EnsureRequiredRecords(bool addBOF);
  // Border and fill indexes of every XF become the shared ones.
  void MakeXFUnique();

  // ---- sheet directory (indexes 0-based)
  int32_t Get_SheetCount() const { return FBoundSheets.Get_Count(); }
  const std::u16string& GetSheetName(int32_t index) const;
  // Makes the name valid, renames it in the name index (XlsErr 35 when taken) and stores it.
  void SetSheetName(int32_t index, const std::u16string& name);
  TXlsSheetVisible GetSheetVisible(int32_t index) const;
  void SetSheetVisible(int32_t index, TXlsSheetVisible value);
  uint16_t SheetOptionFlags(int32_t index) const;
  void SheetSetOffset(int32_t index, int64_t offset);
  const std::u16string& SheetRelationshipId(int32_t index) const;
  // Adds the record to the directory (XlsErr 35 for a duplicate name), then the tab id.
  void AddBoundSheetFromFile(uint32_t tabId, std::unique_ptr<TBoundSheetRecord> record);
  TBoundSheetList& BoundSheets() { return FBoundSheets; }
  const TBoundSheetList& BoundSheets() const { return FBoundSheets; }

  // ---- workbook windows (window index 0-based; outside the array: XlrErr 5)
  int32_t Window1Count() const { return static_cast<int32_t>(Window1.size()); }
  TWindow1Record& GetWindow1(int32_t window) const;
  int32_t GetActiveSheet(int32_t window) const;
  void SetActiveSheet(int32_t window, int32_t sheet);
  int32_t GetFirstSheetVisible(int32_t window) const;
  void SetFirstSheetVisible(int32_t window, int32_t tab);
  uint16_t GetWindowOptions(int32_t window) const;          // options & 0x3B
  void SetWindowsOptions(int32_t window, uint16_t value);   // keeps the bits of 0xC4
  // Grows the array by one empty slot, to be filled by the caller.
  void AddNewWindow1();
  // Appends a default WINDOW1 and returns it.
  TWindow1Record& AddNewEmptyWindow1();
  // Appends a WINDOW1 record (binary WINDOW1, or one made by the package loader). Every
  // window gives every sheet an entry, so past MaxWindow1Count windows (more than any
  // workbook opens) the file is XlsErr 4 rather than windows times sheets in memory.
  TWindow1Record& AddWindow1(std::unique_ptr<TWindow1Record> window);
  static constexpr int32_t MaxWindow1Count = 64;

  // ---- format tables
  TFontRecordList& Fonts() const { return *FFonts; }
  TFormatRecordList& Formats() const { return *FFormats; }
  TXFRecordList& CellXF() const { return *FCellXF; }
  TXFRecordList& StyleXF() const { return *FStyleXF; }
  TStyleRecordList& Styles() const { return *FStyles; }
  TBorderList& Borders() const { return *FBorders; }
  TPatternList& Patterns() const { return *FPatterns; }
  TSST& SST() const { return *FSST; }
  TMiscRecordList& FutureRecords() const { return *FFutureRecords; }
  // The binary XF map; exists only between InitBiff8X and DestroyBiff8X.
  TBiff8XFMap* Biff8XF() const { return FBiff8XF.get(); }
  void InitBiff8X();
  void DestroyBiff8X();

  // The format of a cell XF / style XF; an index outside the list gives XF 0.
  TXlrFormat GetCellFormat(int32_t xf) const;
  TXlrFormat GetStyleFormat(int32_t xf) const;
  // The font of the "Normal" style (style XF 0 when there is none, font 0 when the font
  // index is outside the font list).
  TXlrFont GetDefaultFont() const;
  // Adds or replaces the named style; returns its style XF index.
  int32_t AddStyleFormat(const TXlrFormat& format, const std::u16string& name);

  // ---- palette (the standard palette when the workbook has none)
  TPaletteRecord* Palette() const { return FPalette.get(); }
  void SetPalette(std::unique_ptr<TPaletteRecord> palette);
  // Entry i (0..55) of the palette.
  TUIColor GetRgbColorPalette(int32_t i) const;
  // Entry i as stored (0x00BBGGRR); defaultColor for i outside 0..55.
  uint32_t GetLongColorPalette(int32_t i, uint32_t defaultColor) const;
  bool PaletteContainsColor(TUIColor color) const;
  // Creates a standard palette first when the workbook has none.
  void SetColorPalette(int32_t i, TUIColor color);

  // ---- options
  TCoreExcelFile* Workbook() const { return FWorkbook; }
  bool Get_HasMacro() const { return ObjProj != nullptr; }
  void Set_HasMacro(bool value);
  std::u16string Get_CodeName() const;
  void SetCodeName(const std::u16string& name);
  bool Get_SaveExternalLinkValues() const;
  void Set_SaveExternalLinkValues(bool value);
  bool Get_HideBorderUnselLists() const;
  void Set_HideBorderUnselLists(bool value);
  int32_t Get_UpdateLinks() const;
  void Set_UpdateLinks(int32_t value);
  int32_t Get_MultithreadRecalc() const;
  void Set_MultithreadRecalc(int32_t value);
  bool Get_ForceFullRecalc() const;
  void Set_ForceFullRecalc(bool value);
  bool Get_AutoCompressPictures() const;
  void Set_AutoCompressPictures(bool value);
  bool Get_CheckCompatibility() const;
  void Set_CheckCompatibility(bool value);
  void EnsureBookBool();

  std::unique_ptr<TCodePageRecord> CodePage;
  std::vector<std::unique_ptr<TWindow1Record>> Window1;
  TCalcOptions CalcOptions;
  bool Dates1904 = false;
  bool Backup = false;
  int32_t HideObj = 0;
  bool PrecisionAsDisplayed = false;
  bool RefreshAll = false;
  bool UsesELFs = false;
  bool FIsXltTemplate = false;
  bool FFullRecalcOnLoad = false;
  // Set while an INTERFACEHDR block is read.
  bool LoadingInterfaceHdr = false;
  // Kept records (opaque bodies): present or not is what the options read.
  std::unique_ptr<TxBaseRecord> ObjProj, ObNoMacros, CodeNameRecord, BookBool, MTRSettings,
      ForceFullCalculation, CompressPictures, Compat12, Excel9File, Country, RecalcId, WOpt,
      BookExt, ThemeRecord, GUIDTypeLib, ClrtClient, OleObjectSize;

private:
  static void CopyXFContent(TXFRecord& target, const TXFRecord& source);
  void UpdateChangedStyleInCellXF(int32_t styleXF);

  TCoreExcelFile* FWorkbook;  // not owned
  TBoundSheetList FBoundSheets;
  std::unique_ptr<TFontRecordList> FFonts;
  std::unique_ptr<TFormatRecordList> FFormats;
  std::unique_ptr<TXFRecordList> FStyleXF;
  std::unique_ptr<TXFRecordList> FCellXF;
  std::unique_ptr<TStyleRecordList> FStyles;
  std::unique_ptr<TSST> FSST;
  std::unique_ptr<TBorderList> FBorders;
  std::unique_ptr<TPatternList> FPatterns;
  std::unique_ptr<TMiscRecordList> FFutureRecords;
  std::unique_ptr<TBiff8XFMap> FBiff8XF;
  std::unique_ptr<TPaletteRecord> FPalette;
};

}  // namespace xlr
