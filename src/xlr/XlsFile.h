// The workbook object: opens a spreadsheet file with automatic format detection and
// answers for its sheets and cells. Sheet, row and column numbers are 1-based here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "xlr/core/ReadOptions.h"
#include "xlr/core/XlrConsts.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/core/XlrStream.h"
#include "xlr/crypt/EncryptionData.h"
#include "xlr/model/CellValue.h"
#include "xlr/model/CoreExcelFile.h"
#include "xlr/model/Sheet.h"
#include "xlr/model/XlrFormat.h"
#include "xlr/model/XlsTypes.h"

namespace xlr {

class TWorkbook;
class TWorkbookGlobals;
class TSheet;
class TBinRecordLoader;
class TOle2File;
class TOpenXmlReader;
class TXlsxRecordLoader;
class TXlrEncoding;

enum class TFileFormats : int { Automatic = 0, Xls = 1, Text = 2, Pxl = 3, Xlsx = 4, Xlsm = 5 };
// How a column of a text file is imported.
enum class TColumnImportType : int { General = 0, Text = 1, Skip = 2 };

// The reading interface of a workbook.
class TExcelFile : public TCoreExcelFile {
public:
  TExcelFile();
  ~TExcelFile() override;

  // The delimiter, first row and column, column and date formats and the byte-order-mark
  // flag serve the text import alone, which this reader does not have (the Text format is
  // XlsErr 65). The encoding decides the 8-bit text of Excel 2-4 and 5/95 workbooks in
  // place of their CODEPAGE records; null leaves it to them. It must outlive the open.
  void Open(const std::u16string& fileName, TFileFormats format = TFileFormats::Automatic, char16_t delimiter = u'\t',
            int32_t firstRow = 1, int32_t firstCol = 1, std::span<const TColumnImportType> columnFormats = {}) {
    Open(fileName, format, delimiter, firstRow, firstCol, columnFormats, {}, nullptr, true);
  }
  virtual void Open(const std::u16string& fileName, TFileFormats format, char16_t delimiter, int32_t firstRow,
                    int32_t firstCol, std::span<const TColumnImportType> columnFormats,
                    std::span<const std::u16string> dateFormats, const TXlrEncoding* encoding, bool detectBOM) = 0;
  // Reads from the stream's current position.
  void Open(TStream& stream, TFileFormats format = TFileFormats::Automatic, char16_t delimiter = u'\t',
            int32_t firstRow = 1, int32_t firstCol = 1, std::span<const TColumnImportType> columnFormats = {}) {
    Open(stream, format, delimiter, firstRow, firstCol, columnFormats, {}, nullptr, true);
  }
  virtual void Open(TStream& stream, TFileFormats format, char16_t delimiter, int32_t firstRow, int32_t firstCol,
                    std::span<const TColumnImportType> columnFormats, std::span<const std::u16string> dateFormats,
                    const TXlrEncoding* encoding, bool detectBOM) = 0;
  void NewFile() { NewFile(3); }
  virtual void NewFile(int32_t sheetCount, TExcelFileFormat fileFormat = TExcelFileFormat::v2003) = 0;

  virtual int32_t Get_ActiveWindow() const { return FActiveWindow; }
  virtual void Set_ActiveWindow(int32_t value) { FActiveWindow = value; }
  virtual int32_t Get_WindowCount() const = 0;
  // The 1-based active sheet of the active window; the setter checks it against the
  // sheets (XlrErr 5). Both need an open workbook.
  virtual int32_t Get_ActiveSheetForActiveWindow() const = 0;
  virtual void Set_ActiveSheetForActiveWindow(int32_t value) = 0;
  virtual TExcelFileFormat Get_ExcelFileFormat() const = 0;
  // Plain settings, kept for the package writer; the package reader sets the strict flag
  // when the package uses the strict namespaces.
  virtual bool Get_XlsxExtraCompatibility() const = 0;
  virtual void Set_XlsxExtraCompatibility(bool value) = 0;
  virtual bool Get_XlsxCompatibilityConvertIndexedColorsToRGB() const = 0;
  virtual void Set_XlsxCompatibilityConvertIndexedColorsToRGB(bool value) = 0;
  virtual bool Get_StrictOpenXml() const = 0;
  virtual void Set_StrictOpenXml(bool value) = 0;
  virtual const std::u16string& Get_ActiveFileName() const { return FActiveFileName; }
  virtual void Set_ActiveFileName(const std::u16string& value) { FActiveFileName = value; }
  // The workbook's template flag (TEMPLATE record, or a template package).
  virtual bool Get_IsXltTemplate() const = 0;
  virtual void Set_IsXltTemplate(bool value) = 0;
  virtual int32_t Get_ActiveSheet() const = 0;
  virtual void Set_ActiveSheet(int32_t index) = 0;
  std::u16string Get_ActiveSheetByName() const { return Get_SheetName(); }
  void Set_ActiveSheetByName(const std::u16string& name) { Set_ActiveSheet(GetSheetIndex(name, true)); }
  virtual int32_t Get_SheetCount() const = 0;
  virtual int32_t Get_SheetCountVisible() const = 0;
  virtual std::u16string Get_SheetName() const = 0;
  virtual int32_t Get_FormatCount() const = 0;
  virtual int32_t Get_FontCount() const = 0;
  virtual TXlrFont Get_GetDefaultFont() const = 0;
  // The font of style XF 0, whatever style is named "Normal".
  virtual TXlrFont Get_GetDefaultFontNormalStyle() const = 0;
  virtual int32_t Get_StyleCount() const = 0;
  virtual int32_t Get_RowCount() const = 0;
  virtual int32_t Get_ColCount() const = 0;
  // The last column of the active sheet's column formatting + 1.
  virtual int32_t Get_ColFormatCount() const = 0;
  virtual int32_t Get_ColCountOnlyData() const = 0;
  // A package loader for this object, from the program's package-loader factory.
  virtual std::unique_ptr<TXlsxRecordLoader> CreateXlsxRecordLoader(TOpenXmlReader& packageReader) = 0;
  // How many sheets were loaded (the sheet count after a complete load).
  virtual int32_t PartialSheetCount() const = 0;
  virtual std::u16string GetFormatString(int32_t xf) const = 0;

  int32_t GetSheetIndex(std::u16string_view name, bool raiseIfMissing) const override = 0;
  int32_t GetSheetIndex(std::u16string_view name) const { return GetSheetIndex(name, true); }
  virtual std::u16string GetSheetName(int32_t index) const = 0;
  // The 1-based index of the sheet with that id, 0 when none has it.
  virtual int32_t GetSheetIndexFromID(const TSheetGuid& id) const = 0;
  virtual TXlsSheetVisible GetSheetVisible(int32_t index) const = 0;

  virtual TCellValue GetCellValue(int32_t row, int32_t col, int32_t& xf) const = 0;
  virtual TCellValue GetCellValue(int32_t sheet, int32_t row, int32_t col, int32_t& xf) const = 0;
  // The index-th existing cell of a row (1-based), for walking a row's cells.
  virtual TCellValue GetCellValueIndexed(int32_t sheet, int32_t row, int32_t index, int32_t& xf) const = 0;
  TCellValue GetCellValueIndexed(int32_t row, int32_t index, int32_t& xf) const {
    return GetCellValueIndexed(Get_ActiveSheet(), row, index, xf);
  }
  // How many cells a row of the active sheet holds, and the column of the index-th
  // one: with GetCellValueIndexed they walk a sparse sheet without probing empty cells.
  virtual int32_t ColCountInRow(int32_t row) const = 0;
  virtual int32_t ColFromIndex(int32_t row, int32_t index) const = 0;
  TCellValue GetCellValue(int32_t row, int32_t col) const {
    int32_t xf = -1;
    return GetCellValue(row, col, xf);
  }
  virtual TXlrFormat GetFormat(int32_t xf) const = 0;
  int32_t Get_DefaultFormatId() const { return 0; }
  TXlrFormat Get_GetDefaultFormat() const { return GetFormat(Get_DefaultFormatId()); }
  virtual int32_t GetCellFormat(int32_t row, int32_t col) const = 0;
  virtual int32_t GetCellFormat(int32_t sheet, int32_t row, int32_t col) const = 0;
  virtual std::u16string GetStyleName(int32_t index) const = 0;
  virtual TXlrFormat GetStyle(int32_t index) const = 0;
  // The format of the named style; a name the workbook lacks gives the built-in style of
  // that name (a null format when there is none). convertToCellStyle makes it a cell
  // format whose parent is that style.
  virtual TXlrFormat GetStyle(const std::u16string& name, bool convertToCellStyle) const = 0;
  TXlrFormat GetStyle(const std::u16string& name) const { return GetStyle(name, false); }
  virtual int32_t GetRowCount(int32_t sheet) const = 0;
  virtual int32_t GetColCount(int32_t sheet, bool includeFormats) const = 0;

  // Password source for encrypted files; after every load it holds the password used.
  TProtection& Protection() { return *FProtection; }

  // Raises XlrErr 6 when max < min, XlrErr 5 when value is outside min..max.
  static void CheckRange(int32_t value, int32_t min, int32_t max, TXlrParam param);

protected:
  std::unique_ptr<TProtection> FProtection;
  bool FRecoveryMode = false;
  TXlsBiffVersion FXlsBiffVersion = TXlsBiffVersion::Excel2007;
  int32_t FActiveWindow = 1;
  std::u16string FActiveFileName;
};

class TXlsFile final : public TExcelFile {
public:
  TXlsFile();
  // Opens the file (read only; closed again after loading). A failed open propagates.
  explicit TXlsFile(const std::u16string& fileName);
  ~TXlsFile() override;
  TXlsFile(const TXlsFile&) = delete;
  TXlsFile& operator=(const TXlsFile&) = delete;

  using TExcelFile::NewFile;
  using TExcelFile::Open;
  using TExcelFile::GetCellValue;
  using TExcelFile::GetSheetIndex;
  void Open(const std::u16string& fileName, TFileFormats format, char16_t delimiter, int32_t firstRow, int32_t firstCol,
            std::span<const TColumnImportType> columnFormats, std::span<const std::u16string> dateFormats,
            const TXlrEncoding* encoding, bool detectBOM) override;
  // After a successful open of a file stream, the active file name is the stream's.
  void Open(TStream& stream, TFileFormats format, char16_t delimiter, int32_t firstRow, int32_t firstCol,
            std::span<const TColumnImportType> columnFormats, std::span<const std::u16string> dateFormats,
            const TXlrEncoding* encoding, bool detectBOM) override;
  void NewFile(int32_t sheetCount, TExcelFileFormat fileFormat = TExcelFileFormat::v2003) override;

  int32_t Get_WindowCount() const override;
  int32_t Get_ActiveSheetForActiveWindow() const override;
  void Set_ActiveSheetForActiveWindow(int32_t value) override;
  TExcelFileFormat Get_ExcelFileFormat() const override;
  bool Get_XlsxExtraCompatibility() const override { return FXlsxExtraCompatibility; }
  void Set_XlsxExtraCompatibility(bool value) override { FXlsxExtraCompatibility = value; }
  bool Get_XlsxCompatibilityConvertIndexedColorsToRGB() const override {
    return FXlsxCompatibilityConvertIndexedColorsToRGB;
  }
  void Set_XlsxCompatibilityConvertIndexedColorsToRGB(bool value) override {
    FXlsxCompatibilityConvertIndexedColorsToRGB = value;
  }
  bool Get_StrictOpenXml() const override { return FStrictOpenXml; }
  void Set_StrictOpenXml(bool value) override { FStrictOpenXml = value; }
  bool Get_IsXltTemplate() const override;
  void Set_IsXltTemplate(bool value) override;
  int32_t Get_ActiveSheet() const override { return FActiveSheet; }
  void Set_ActiveSheet(int32_t index) override;
  int32_t Get_SheetCount() const override;
  int32_t Get_SheetCountVisible() const override;
  std::u16string Get_SheetName() const override;
  int32_t Get_FormatCount() const override;
  int32_t Get_FontCount() const override;
  TXlrFont Get_GetDefaultFont() const override;
  TXlrFont Get_GetDefaultFontNormalStyle() const override;
  int32_t Get_StyleCount() const override;
  int32_t Get_RowCount() const override;
  int32_t Get_ColCount() const override;
  int32_t Get_ColFormatCount() const override;
  int32_t Get_ColCountOnlyData() const override;
  std::unique_ptr<TXlsxRecordLoader> CreateXlsxRecordLoader(TOpenXmlReader& packageReader) override;
  int32_t PartialSheetCount() const override;
  std::u16string GetFormatString(int32_t xf) const override;
  int32_t GetSheetIndex(std::u16string_view name, bool raiseIfMissing) const override;
  std::u16string GetSheetName(int32_t index) const override;
  int32_t GetSheetIndexFromID(const TSheetGuid& id) const override;
  TXlsSheetVisible GetSheetVisible(int32_t index) const override;
  TCellValue GetCellValue(int32_t row, int32_t col, int32_t& xf) const override;
  TCellValue GetCellValue(int32_t sheet, int32_t row, int32_t col, int32_t& xf) const override;
  using TExcelFile::GetCellValueIndexed;
  TCellValue GetCellValueIndexed(int32_t sheet, int32_t row, int32_t index, int32_t& xf) const override;
  // The same into the caller's value, whose storage is reused, giving the cell's column
  // (0 for an index outside the row's cells): for walking many cells.
  int32_t GetCellValueIndexed(int32_t sheet, int32_t row, int32_t index, TCellValue& value, int32_t& xf) const;
  int32_t ColCountInRow(int32_t row) const override;
  int32_t ColFromIndex(int32_t row, int32_t index) const override;
  TXlrFormat GetFormat(int32_t xf) const override;
  int32_t GetCellFormat(int32_t row, int32_t col) const override;
  int32_t GetCellFormat(int32_t sheet, int32_t row, int32_t col) const override;
  std::u16string GetStyleName(int32_t index) const override;
  using TExcelFile::GetStyle;
  TXlrFormat GetStyle(int32_t index) const override;
  TXlrFormat GetStyle(const std::u16string& name, bool convertToCellStyle) const override;
  int32_t GetRowCount(int32_t sheet) const override;
  int32_t GetColCount(int32_t sheet, bool includeFormats) const override;

  // TCoreExcelFile
  TXlrFont GetFont(int32_t index) const override;
  int32_t AddFont(const TXlrFont& font) override;
  TUIColor GetColorPalette(int32_t index) const override;

  // The checks of a cell's row and column: XlrErr 3 for a row outside 1..1,048,576, then
  // XlrErr 4 for a column outside 1..16,384. Page breaks also allow 0 for both.
  static void CheckRowAndCol(int32_t row, int32_t col) { CheckRowAndColFrom(row, col, 1); }
  static void CheckRowAndColBreak(int32_t row, int32_t col) { CheckRowAndColFrom(row, col, 0); }

  // How the next Open reads (by default on the caller's thread alone).
  void SetReadOptions(const TReadOptions& options) { FReadOptions = options; }
  const TReadOptions& ReadOptions() const { return FReadOptions; }
  TFileFormats Get_FileFormatWhenOpened() const { return FFileFormatWhenOpened; }
  TWorkbook& Workbook() const { return *FWorkbook; }

private:
  void CheckConnected() const {
    if (FActiveSheet < 1) TXlrMessages::ThrowException(TXlrErr::ErrNotConnected);
  }
  void CheckWkConnected() const;
  // XlrErr 3 for a row below first or past the last (1-based), then XlrErr 4 the same for
  // a column.
  static void CheckRowAndColFrom(int32_t row, int32_t col, int32_t first) {
    if (row < first || row > TXlrConsts::Get_Max_Rows() + 1)
      TXlrMessages::ThrowException(TXlrErr::ErrInvalidRow, {int64_t(row)});
    if (col < first || col > TXlrConsts::Get_Max_Columns() + 1)
      TXlrMessages::ThrowException(TXlrErr::ErrInvalidColumn, {int64_t(col)});
  }
  // XlsErr 34 with the user's numbers for a sheet outside 1..count.
  static void CheckSheetNumber(int32_t sheet, int32_t count);
  // A sheet outside the loaded ones.
  void CheckSheet(int32_t sheet) const;
  static void CheckInvalidStream(TStream& stream);
  // The binary attempt: opens the compound file once and goes by the streams it holds;
  // a stream that is no compound file is a raw BIFF2-4 candidate. Declining (false)
  // puts the stream position back.
  // The encoding (null for none) is for the 8-bit text of Excel 2-4 and 5/95.
  bool OpenXls(TStream& stream, bool allowOther, const TXlrEncoding* encoding);
  // What the compound file holds decides which of these loads it; each reports false
  // when it declines.
  bool OpenBiff8(TOle2File& ole2);                                  // "Workbook", or "Book" starting as BIFF8
  bool OpenBiff57(TOle2File& ole2, const TXlrEncoding* encoding);   // "Book" of Excel 5/95
  bool OpenBiff2To4(TStream& stream, const TXlrEncoding* encoding); // a raw record stream, no container
  // "EncryptionInfo" with "EncryptedPackage": a password-protected package (the
  // container arrives with "EncryptedPackage" selected, and the package is read from it).
  bool OpenEncryptedPackage(TOle2File& ole2);
  // The selected stream starts with the BOF of BIFF8 workbook globals (position kept).
  static bool GetBOF97(TOle2File& ole2);
  // The steps every binary load shares: an emptied model with the XF map, the loader
  // that make builds over the globals and a fresh TEncryptionData, the workbook walk,
  // then the active sheet.
  using TBinLoaderFactory =
      std::function<std::unique_ptr<TBinRecordLoader>(TWorkbookGlobals& globals, std::unique_ptr<TEncryptionData> encryption)>;
  void LoadBinaryWorkbook(const TBinLoaderFactory& make);
  bool OpenXlsx(TStream& stream, bool allowOther);
  // The platform's last attempt: leaves an empty one-sheet workbook and declines.
  bool OpenPxl();
  void ReadActiveSheet();
  void ResetToEmptyWorkbook(int32_t sheetCount);
  const TSheet& ActiveSheetObject() const;

  std::unique_ptr<TWorkbook> FWorkbook;
  int32_t FActiveSheet = 0;
  TFileFormats FFileFormatWhenOpened = TFileFormats::Xls;
  bool FXlsxExtraCompatibility = false;
  bool FXlsxCompatibilityConvertIndexedColorsToRGB = false;
  TReadOptions FReadOptions;
  bool FStrictOpenXml = false;
  // The name of the file being opened by name, for messages; empty for other streams.
  std::u16string FOpeningFileName;
};

}  // namespace xlr
