/*
 * Opens workbooks from a file or stream and answers questions about their sheets, cells, formats
 * and styles. Open chooses a reader by format. Automatic tries the compound-file and BIFF 2-4
 * readers, then the XML package, and each reader that declines puts the stream back where it
 * started. The binary readers share LoadBinaryWorkbook, and each successful load calls
 * ReadActiveSheet, which repairs every window's active sheet and sets FActiveSheet. The
 * active-sheet accessors read FActiveSheet. Sheet, row, column and in-row indices are 1-based here
 * and are lowered by one before they reach the workbook.
 */
#include "xlr/XlsFile.h"

#include <cstdint>
#include <filesystem>
#include <limits>

#include "xlr/biff/Xls2_4RecordLoader.h"
#include "xlr/biff/Xls95RecordLoader.h"
#include "xlr/biff/XlsRecordLoader.h"
#include "xlr/core/Palette.h"
#include "xlr/core/Utf.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/crypt/EncryptedDocReader.h"
#include "xlr/model/BoundSheet.h"
#include "xlr/model/BuiltInStyles.h"
#include "xlr/model/CellList.h"
#include "xlr/model/ColInfoList.h"
#include "xlr/model/FontRecordList.h"
#include "xlr/model/FormatRecordList.h"
#include "xlr/model/PaletteRecord.h"
#include "xlr/model/Sheet.h"
#include "xlr/model/StyleRecordList.h"
#include "xlr/model/Workbook.h"
#include "xlr/model/WorkbookGlobals.h"
#include "xlr/model/XFRecordList.h"
#include "xlr/model/RecordLoader.h"
#include "xlr/ole2/Ole2File.h"
#include "xlr/ooxml/OpenXmlReader.h"
#include "xlr/ooxml/XlsxRecordLoader.h"

namespace xlr {

// ---- TExcelFile ----

TExcelFile::TExcelFile() : FProtection(std::make_unique<TProtection>(this)) {}
TExcelFile::~TExcelFile() = default;

// An empty range is its own error, raised before the value is compared. Set_ActiveSheet on a
// workbook with no sheets checks against 1..0 and gets ErrInvalidValue2, not ErrInvalidValue.
void TExcelFile::CheckRange(int32_t value, int32_t min, int32_t max, TXlrParam param) {
  if (max < min) {
    TXlrMessages::ThrowException(TXlrErr::ErrInvalidValue2, {TXlrParamRTTI(param), int64_t(value)});
  }
  if (value < min || value > max) {
    TXlrMessages::ThrowException(TXlrErr::ErrInvalidValue,
                                 {TXlrParamRTTI(param), int64_t(value), int64_t(min), int64_t(max)});
  }
}

// ---- TXlsFile: construction and opening ----

TXlsFile::TXlsFile() : FWorkbook(std::make_unique<TWorkbook>(this)) {}

TXlsFile::TXlsFile(const std::u16string& fileName) : TXlsFile() { Open(fileName); }

TXlsFile::~TXlsFile() = default;

void TXlsFile::Open(const std::u16string& fileName, TFileFormats format, char16_t delimiter, int32_t firstRow,
                    int32_t firstCol, std::span<const TColumnImportType> columnFormats,
                    std::span<const std::u16string> dateFormats, const TXlrEncoding* encoding, bool detectBOM) {
  // Cleared first, so an open that throws leaves no active name behind.
  FActiveFileName.clear();
  TFileStream stream(Utf16ToUtf8(fileName));
  // The active name is cleared while opening; messages name the file all the same.
  struct TOpening {
    std::u16string& Name;
    // The destructor clears FOpeningFileName however the stream open ends, by return or by
    // exception.
    ~TOpening() { Name.clear(); }
  } opening{FOpeningFileName};
  FOpeningFileName = fileName;
  Open(stream, format, delimiter, firstRow, firstCol, columnFormats, dateFormats, encoding, detectBOM);
  // Set only when the stream open returns. It replaces the name the stream open took from the file
  // stream with the caller's own spelling.
  FActiveFileName = fileName;
}

// Reading starts at the current position, so a stream already at its end is rejected as well as an
// empty one.
void TXlsFile::CheckInvalidStream(TStream& stream) {
  if (stream.Size() == 0) XlsMessages::ThrowException(TXlsErr::ErrFileSize0);
  if (stream.Position() >= stream.Size()) XlsMessages::ThrowException(TXlsErr::ErrStreamAtEnd);
}

// Only the format and the encoding are used here; the text-import parameters are ignored.
void TXlsFile::Open(TStream& stream, TFileFormats format, char16_t, int32_t, int32_t,
                    std::span<const TColumnImportType>, std::span<const std::u16string>,
                    const TXlrEncoding* encoding, bool) {
  FActiveFileName.clear();
  switch (format) {
    case TFileFormats::Automatic:
      CheckInvalidStream(stream);
      if (OpenXls(stream, true, encoding)) break;
      if (OpenXlsx(stream, true)) break;
      // OpenPxl puts an empty one-sheet workbook in place and returns false, so an Automatic open
      // that gets this far throws with that workbook loaded.
      if (OpenPxl()) break;
      XlsMessages::ThrowException(TXlsErr::ErrFileIsNotSupported);
    case TFileFormats::Xls:
      CheckInvalidStream(stream);
      if (!OpenXls(stream, false, encoding)) XlsMessages::ThrowException(TXlsErr::ErrFileIsNotXLS);
      break;
    case TFileFormats::Xlsx:
    case TFileFormats::Xlsm: {
      CheckInvalidStream(stream);
      // A password-protected package is a compound file around the package.
      const int64_t start = stream.Position();
      TOle2File ole2(stream, true);
      if (!ole2.NotOleDoc() && ole2.SelectStream(u"EncryptionInfo", true) &&
          ole2.SelectStream(u"EncryptedPackage", true)) {
        OpenEncryptedPackage(ole2);
        break;
      }
      stream.SetPosition(start);
      OpenXlsx(stream, false);
      break;
    }
    case TFileFormats::Pxl:
      CheckInvalidStream(stream);
      OpenPxl();
      XlsMessages::ThrowException(TXlsErr::ErrFileIsNotSupported);
    default:
      // Text import is not part of this reader.
      XlsMessages::ThrowException(TXlsErr::ErrFileIsNotSupported);
  }
  // Only a file stream gives an active name; any other stream leaves it empty.
  if (const auto* file = dynamic_cast<const TFileStream*>(&stream)) FActiveFileName = Utf8ToUtf16(file->FileName());
}

namespace {

// The next count bytes of the selected stream, the position kept; false when fewer are left.
bool PeekHead(TOle2File& ole2, uint8_t* head, size_t count) {
  // The remaining length is checked before reading, so a short stream gives false rather than a
  // partial header. The position is restored so the loader reads the record from its start.
  if (ole2.Length() - ole2.Position() < static_cast<int64_t>(count)) return false;
  const int64_t pos = ole2.Position();
  ole2.Read(head, count);
  ole2.SetPosition(pos);
  return true;
}

// Whether the selected stream's next record is a BOF of any BIFF version.
bool StartsWithBOF(TOle2File& ole2) {
  uint8_t head[4];
  if (!PeekHead(ole2, head, sizeof head)) return false;
  // The record id is the first two bytes taken little-endian: bytes 09 08 give 0x0809.
  const int id = head[0] | (head[1] << 8);
  return id == 0x0009 || id == 0x0209 || id == 0x0409 || id == 0x0809;
}

}  // namespace

bool TXlsFile::OpenXls(TStream& stream, bool allowOther, const TXlrEncoding* encoding) {
  const int64_t start = stream.Position();
  // Every way of declining goes through this, so the next format tried sees the stream at the
  // position this attempt started from.
  auto decline = [&] {
    stream.SetPosition(start);
    return false;
  };
  TOle2File ole2(stream, allowOther);
  // A stream that is no compound file is tried only as a plain BIFF 2-4 file.
  if (ole2.NotOleDoc()) return OpenBiff2To4(stream, encoding) || decline();
  // A "Workbook" that does not start with a BOF (an empty one, say) gives way to a "Book"
  // that does.
  bool workbook = ole2.SelectStream(u"Workbook", true);
  // When "Book" has no BOF either, "Workbook" is selected again, since the probe changed the
  // selection. It is then read and fails there.
  if (workbook && !StartsWithBOF(ole2)) {
    if (ole2.SelectStream(u"Book", true) && StartsWithBOF(ole2))
      workbook = false;
    else
      ole2.SelectStream(u"Workbook");
  }
  // A binary workbook stream is read to its end or fails; it never declines.
  if (workbook) return OpenBiff8(ole2);
  // A BIFF8 BOF in "Book" gets the BIFF8 reader; anything else gets the BIFF5/7 reader with the
  // caller's encoding.
  if (ole2.SelectStream(u"Book", true)) return GetBOF97(ole2) ? OpenBiff8(ole2) : OpenBiff57(ole2, encoding);
  // Without another format to try, a container without either stream is XlsErr 7.
  if (!allowOther) XlsMessages::ThrowException(TXlsErr::ErrFileIsNotXLS);
  // Only when other formats may be tried is the container checked for an encrypted package. A
  // package that fails to open still declines.
  if (ole2.SelectStream(u"EncryptionInfo", true) && ole2.SelectStream(u"EncryptedPackage", true))
    return OpenEncryptedPackage(ole2) || decline();
  return decline();
}

bool TXlsFile::GetBOF97(TOle2File& ole2) {
  uint8_t head[8];
  if (!PeekHead(ole2, head, sizeof head)) return false;
  auto word = [&](int at) { return head[at] | (head[at + 1] << 8); };
  // The BOF id, then the version and type words at offsets 4 and 6, must match; the length word at
  // offset 2 is not looked at.
  return word(0) == 0x0809 && word(4) == 0x0600 && word(6) == 0x0005;
}

// The order matters. The workbook is reset and the BIFF8 XF map set up before the loader is made,
// and the load, FinishLoading, ReadActiveSheet and AfterLoaded run in that order. ReadActiveSheet
// throws on a workbook without sheets before AfterLoaded runs.
void TXlsFile::LoadBinaryWorkbook(const TBinLoaderFactory& make) {
  FActiveSheet = 0;
  FWorkbook->NewFile();
  TWorkbookGlobals& globals = FWorkbook->Globals();
  globals.InitBiff8X();
  // Declared before the loader, so it is destroyed after it. DestroyBiff8X runs once the loader is
  // gone, whether the load returns or throws.
  struct XFMapGuard {
    TWorkbookGlobals& g;
    ~XFMapGuard() { g.DestroyBiff8X(); }
  } guard{globals};
  std::unique_ptr<TBinRecordLoader> loader = make(globals, std::make_unique<TEncryptionData>(FProtection.get()));
  FWorkbook->LoadFromStream(*loader, FProtection.get());
  loader->FinishLoading(*FWorkbook);
  ReadActiveSheet();
  // Every binary version, BIFF2 to BIFF8, reports Xls as the format it was opened in.
  FFileFormatWhenOpened = TFileFormats::Xls;
  loader->AfterLoaded();
}

// Always true: a BIFF8 stream that cannot be read throws from the load instead of declining.
bool TXlsFile::OpenBiff8(TOle2File& ole2) {
  LoadBinaryWorkbook([&](TWorkbookGlobals& globals, std::unique_ptr<TEncryptionData> encryption) {
    return std::make_unique<TXlsRecordLoader>(ole2, globals, FXlsBiffVersion, std::move(encryption), this);
  });
  return true;
}

bool TXlsFile::OpenBiff57(TOle2File& ole2, const TXlrEncoding* encoding) {
  LoadBinaryWorkbook([&](TWorkbookGlobals& globals, std::unique_ptr<TEncryptionData> encryption) {
    return std::make_unique<TXls95RecordLoader>(ole2, globals, FXlsBiffVersion, std::move(encryption), this, encoding,
                                                FOpeningFileName, FRecoveryMode);
  });
  return true;
}

// Declines only when the stream has no BIFF 2-4 start, before the workbook is touched. Past that
// check it loads or throws.
bool TXlsFile::OpenBiff2To4(TStream& stream, const TXlrEncoding* encoding) {
  if (!TXls2_4RecordLoader::IsBiff2To4(stream)) return false;
  // The only sheet is named after the file; a stream that is no file gives "Sheet".
  const auto* file = dynamic_cast<const TFileStream*>(&stream);
  const std::u16string fileName = file ? Utf8ToUtf16(file->FileName()) : std::u16string();
  LoadBinaryWorkbook([&](TWorkbookGlobals& globals, std::unique_ptr<TEncryptionData> encryption) {
    return TXls2_4RecordLoader::CreateForOpen(stream, globals, std::move(encryption), this, encoding, fileName,
                                              FRecoveryMode);
  });
  return true;
}

bool TXlsFile::OpenEncryptedPackage(TOle2File& ole2) {
  // The plain package is read through the container, which lives as long as this load.
  TEncryptionData encryption(FProtection.get());
  const std::unique_ptr<TStream> package = EncryptedDocReader::Decrypt(ole2, encryption);
  // The package is always opened with no other format allowed, and its result is passed on to the
  // caller.
  return OpenXlsx(*package, false);
}

bool TXlsFile::OpenXlsx(TStream& stream, bool allowOther) {
  const int64_t start = stream.Position();
  auto encryption = std::make_unique<TEncryptionData>(FProtection.get());
  bool strict = false;
  // A read-ahead size is passed only with more than one thread, and -1 otherwise. strict is read
  // back into FStrictOpenXml once the load has returned.
  auto reader = std::make_unique<TOpenXmlReader>(stream, strict, true, FRecoveryMode, TExcelFileErrorActions::ErrorOnXlsxMissingPart,
                                                 FOpeningFileName, encryption.get(), allowOther,
                                                 FReadOptions.Threads > 1 ? FReadOptions.ReadAheadMinBytes : -1);
  // Declines before the workbook is reset, so a failed attempt leaves the workbook as it was.
  if (reader->NotXlsx()) {
    stream.SetPosition(start);
    return false;
  }
  FWorkbook->NewFile();
  FActiveSheet = 0;
  bool isMacroEnabled = false;
  {
    // The loader lives in its own scope, so it is destroyed before the active sheet is read.
    const std::unique_ptr<TXlsxRecordLoader> loader = CreateXlsxRecordLoader(*reader);
    // The caller's thread, an inflating worker and one reading the shared strings. The
    // strings' worker waits for a part eight times the size a part is read ahead from: on
    // one of a few megabytes its start and the texts handed across cost about what it
    // saves (a 2.5 MB part beside a 67 MB sheet: 3-4% more CPU time, no less wall time;
    // from about 10 MB on it brings a tenth of the wall time and more).
    // A read-ahead size of 0 or below is taken as it is; one too large to multiply leaves
    // the strings in line, as no part is that large.
    constexpr int64_t StringsFactor = 8;
    const int64_t min = FReadOptions.ReadAheadMinBytes;
    // With 3 threads and a read-ahead of 4 MB, the strings' worker waits for a part of 32 MB. With
    // 2 threads the loader's own setting is kept.
    if (FReadOptions.Threads >= 3 && min <= std::numeric_limits<int64_t>::max() / StringsFactor)
      loader->SSTWorkerMinBytes = min <= 0 ? min : min * StringsFactor;
    FWorkbook->LoadFromStream(*loader, FProtection.get(), isMacroEnabled);
  }
  FStrictOpenXml = strict;
  ReadActiveSheet();
  // isMacroEnabled is set by the load and decides between Xlsm and Xlsx.
  FFileFormatWhenOpened = isMacroEnabled ? TFileFormats::Xlsm : TFileFormats::Xlsx;
  return true;
}

std::unique_ptr<TXlsxRecordLoader> TXlsFile::CreateXlsxRecordLoader(TOpenXmlReader& packageReader) {
  return TXlsxRecordLoaderFactory::Instance().CreateClass(packageReader, this);
}

bool TXlsFile::OpenPxl() {
  ResetToEmptyWorkbook(1);
  return false;
}

// Sheets get the ids 1 to N in order. FActiveSheet is set directly to 1 rather than through
// ReadActiveSheet, and GlobalsLoaded is set so the connection checks pass.
void TXlsFile::ResetToEmptyWorkbook(int32_t sheetCount) {
  // The empty workbook is built in code: worksheets "Sheet1".."SheetN", the first active.
  FWorkbook->NewFile();
  TWorkbookGlobals& g = FWorkbook->Globals();
  for (int32_t i = 1; i <= sheetCount; ++i) {
    g.AddBoundSheetFromFile(static_cast<uint32_t>(i),
                            std::make_unique<TBoundSheetRecord>(0, Utf8ToUtf16("Sheet" + std::to_string(i)), 0));
  }
  FWorkbook->AddEmptySheets(sheetCount);
  g.EnsureRequiredRecords(true);
  FWorkbook->GlobalsLoaded = true;
  FWorkbook->FixWindows();
  FWorkbook->SetActiveSheet(0, 0);
  FActiveSheet = 1;
  FFileFormatWhenOpened = TFileFormats::Xls;
}

void TXlsFile::ReadActiveSheet() {
  TWorkbookGlobals& g = FWorkbook->Globals();
  const int32_t sheets = g.Get_SheetCount();
  // Both the sheet directory and the loaded sheet list must be non-empty.
  if (sheets <= 0 || FWorkbook->Sheets().Get_Count() <= 0) {
    // A workbook without sheets cannot be read; the same error as for a package.
    FActiveSheet = 0;
    XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  }
  for (int32_t i = 0; i < g.Window1Count(); ++i) {
    // Each window's active sheet outside 0..sheets-1 is reset to the first sheet. With 3 sheets, a
    // window pointing at sheet index 5 is set to 0.
    if (FWorkbook->GetActiveSheet(i) >= sheets || FWorkbook->GetActiveSheet(i) < 0) FWorkbook->SetActiveSheet(i, 0);
  }
  // Window 0's active sheet, made 1-based; with no windows, the first sheet.
  FActiveSheet = (g.Window1Count() > 0 ? FWorkbook->GetActiveSheet(0) : 0) + 1;
}

void TXlsFile::NewFile(int32_t sheetCount, TExcelFileFormat fileFormat) {
  (void)fileFormat;  // the empty workbook is the same for every version
  // Between 1 and 65531 sheets; the format argument changes nothing.
  CheckRange(sheetCount, 1, 65531, TXlrParam::SheetCount);
  FActiveFileName.clear();
  ResetToEmptyWorkbook(sheetCount);
}

// ---- checks ----

void TXlsFile::CheckWkConnected() const {
  // Also fails when no open has finished loading the globals.
  if (!FWorkbook || !FWorkbook->GlobalsLoaded) TXlrMessages::ThrowException(TXlrErr::ErrNotConnected);
}

// With a count of 0, every sheet number is rejected.
void TXlsFile::CheckSheetNumber(int32_t sheet, int32_t count) {
  if (sheet < 1 || sheet > count)
    XlsMessages::ThrowException(TXlsErr::ErrInvalidSheetNo, {int64_t(sheet), int64_t(1), int64_t(count)});
}

void TXlsFile::CheckSheet(int32_t sheet) const { CheckSheetNumber(sheet, FWorkbook->Sheets().Get_Count()); }

// Unchecked: it indexes with FActiveSheet - 1 as left by ReadActiveSheet, ResetToEmptyWorkbook or
// Set_ActiveSheet.
const TSheet& TXlsFile::ActiveSheetObject() const { return FWorkbook->Sheets()[FActiveSheet - 1]; }

// ---- sheets ----

void TXlsFile::Set_ActiveSheet(int32_t index) {
  CheckConnected();
  CheckRange(index, 1, Get_SheetCount(), TXlrParam::ActiveSheet);
  // Only window 0's active sheet is changed, along with FActiveSheet.
  FWorkbook->SetActiveSheet(0, index - 1);
  FActiveSheet = index;
}

int32_t TXlsFile::Get_WindowCount() const { return FWorkbook->Globals().Window1Count(); }

// A window the workbook does not have is XlrErr 5 from the globals.
int32_t TXlsFile::Get_ActiveSheetForActiveWindow() const {
  CheckConnected();
  // Windows are numbered from 1 here and from 0 in the workbook.
  return FWorkbook->GetActiveSheet(Get_ActiveWindow() - 1) + 1;
}

void TXlsFile::Set_ActiveSheetForActiveWindow(int32_t value) {
  CheckConnected();
  CheckRange(value, 1, Get_SheetCount(), TXlrParam::ActiveSheet);
  FWorkbook->SetActiveSheet(Get_ActiveWindow() - 1, value - 1);
}

bool TXlsFile::Get_IsXltTemplate() const {
  CheckWkConnected();
  return FWorkbook->Get_IsXltTemplate();
}

void TXlsFile::Set_IsXltTemplate(bool value) {
  CheckWkConnected();
  FWorkbook->Set_IsXltTemplate(value);
}

TExcelFileFormat TXlsFile::Get_ExcelFileFormat() const {
  CheckWkConnected();
  const TBOFRecord* bof = FWorkbook->Globals().FBOF();
  // A workbook without a BOF record reports v2007.
  return bof ? bof->BiffFileFormat() : TExcelFileFormat::v2007;
}

int32_t TXlsFile::Get_SheetCount() const { return FWorkbook->Globals().Get_SheetCount(); }

int32_t TXlsFile::Get_SheetCountVisible() const {
  int32_t n = 0;
  for (int32_t i = 1; i <= Get_SheetCount(); ++i)
    if (FWorkbook->Globals().GetSheetVisible(i - 1) == TXlsSheetVisible::Visible) ++n;
  return n;
}

std::u16string TXlsFile::Get_SheetName() const {
  CheckWkConnected();
  // An open that failed after the sheet directory was read leaves no active sheet.
  CheckSheetNumber(FActiveSheet, Get_SheetCount());
  return FWorkbook->Globals().GetSheetName(FActiveSheet - 1);
}

int32_t TXlsFile::GetSheetIndex(std::u16string_view name, bool raiseIfMissing) const {
  CheckWkConnected();
  int32_t index = -1;
  // The workbook finds the sheet 0-based. A missing sheet gives -1 unless raiseIfMissing is set.
  if (FWorkbook->FindSheet(std::u16string(name), index)) return index + 1;
  if (raiseIfMissing) TXlrMessages::ThrowException(TXlrErr::ErrInvalidSheet, {std::u16string(name)});
  return -1;
}

std::u16string TXlsFile::GetSheetName(int32_t index) const {
  CheckRange(index, 1, Get_SheetCount(), TXlrParam::ActiveSheet);
  return FWorkbook->Globals().GetSheetName(index - 1);
}

int32_t TXlsFile::GetSheetIndexFromID(const TSheetGuid& id) const {
  CheckConnected();
  return FWorkbook->Sheets().FindSheetID(id) + 1;
}

TXlsSheetVisible TXlsFile::GetSheetVisible(int32_t index) const {
  CheckConnected();
  CheckSheetNumber(index, Get_SheetCount());
  return FWorkbook->Globals().GetSheetVisible(index - 1);
}

// ---- counts ----

int32_t TXlsFile::Get_RowCount() const {
  CheckConnected();
  return ActiveSheetObject().Cells().Get_Count();
}

int32_t TXlsFile::Get_ColCount() const {
  CheckConnected();
  return GetColCount(FActiveSheet, true);
}

// The last column with a column format, 0-based, plus one.
int32_t TXlsFile::Get_ColFormatCount() const {
  CheckConnected();
  return ActiveSheetObject().Columns().Get_LastCol() + 1;
}

int32_t TXlsFile::PartialSheetCount() const { return FWorkbook->Sheets().Get_Count(); }

int32_t TXlsFile::Get_ColCountOnlyData() const {
  CheckConnected();
  return ActiveSheetObject().Cells().Get_ColCount();
}

// No connection or range check; the sheet must already be valid.
int32_t TXlsFile::GetRowCount(int32_t sheet) const { return FWorkbook->Sheets()[sheet - 1].Cells().Get_Count(); }

int32_t TXlsFile::GetColCount(int32_t sheet, bool includeFormats) const {
  const TSheet& s = FWorkbook->Sheets()[sheet - 1];
  const int32_t data = s.Cells().Get_ColCount();
  if (!includeFormats) return data;
  // With formats, the larger of the data columns and the formatted columns: data up to column 5
  // and formats up to column 8 give 8.
  return std::max(data, s.Columns().Get_ColCount());
}

// ---- cells ----

TCellValue TXlsFile::GetCellValue(int32_t row, int32_t col, int32_t& xf) const {
  CheckConnected();
  CheckRowAndCol(row, col);
  TCellValue value;
  // Row and column are lowered to 0-based. xf is filled by the cell list.
  ActiveSheetObject().Cells().GetValue(row - 1, col - 1, -1, value, xf, TWState{});
  return value;
}

TCellValue TXlsFile::GetCellValue(int32_t sheet, int32_t row, int32_t col, int32_t& xf) const {
  CheckConnected();
  CheckRowAndCol(row, col);
  CheckSheet(sheet);
  TCellValue value;
  FWorkbook->Sheets()[sheet - 1].Cells().GetValue(row - 1, col - 1, -1, value, xf, TWState{});
  return value;
}

TCellValue TXlsFile::GetCellValueIndexed(int32_t sheet, int32_t row, int32_t index, int32_t& xf) const {
  TCellValue value;
  GetCellValueIndexed(sheet, row, index, value, xf);
  return value;
}

// index counts the stored cells of the row, not its columns. For a row with cells only in B and E,
// index 2 returns 5 with E's value. An index outside the row returns 0, an empty value and xf -1.
int32_t TXlsFile::GetCellValueIndexed(int32_t sheet, int32_t row, int32_t index, TCellValue& value,
                                      int32_t& xf) const {
  CheckConnected();
  CheckRowAndCol(row, 1);
  CheckSheet(sheet);
  xf = -1;
  const TCellList& cells = FWorkbook->Sheets()[sheet - 1].Cells();
  const auto rowCells = cells.Cells(row - 1);
  if (index < 1 || index > static_cast<int32_t>(rowCells.size())) {
    value = TCellValue();
    return 0;
  }
  const TCell& cell = rowCells[size_t(index - 1)];
  xf = cell.Get_XF();
  // A row read cell by cell from its first: the strings of the rows after it are fetched ahead.
  if (index == 1) cells.PrefetchRow(row - 1);
  cells.GetSlotValue(cell, value, TWState{});
  return cell.Get_Col() + 1;
}

int32_t TXlsFile::ColCountInRow(int32_t row) const {
  CheckConnected();
  CheckRowAndCol(row, 1);
  // The number of stored cells in the row, not its last column.
  return static_cast<int32_t>(ActiveSheetObject().Cells().Cells(row - 1).size());
}

int32_t TXlsFile::ColFromIndex(int32_t row, int32_t index) const {
  CheckConnected();
  CheckRowAndCol(row, 1);
  const auto rowCells = ActiveSheetObject().Cells().Cells(row - 1);
  // 0 marks an index outside the row's stored cells.
  if (index < 1 || index > static_cast<int32_t>(rowCells.size())) return 0;
  return rowCells[size_t(index - 1)].Get_Col() + 1;
}

int32_t TXlsFile::GetCellFormat(int32_t row, int32_t col) const {
  CheckConnected();
  CheckRowAndCol(row, col);
  return ActiveSheetObject().Cells().GetXFFormat(row - 1, col - 1, -1);
}

int32_t TXlsFile::GetCellFormat(int32_t sheet, int32_t row, int32_t col) const {
  CheckConnected();
  CheckRowAndCol(row, col);
  CheckSheet(sheet);
  return FWorkbook->Sheets()[sheet - 1].Cells().GetXFFormat(row - 1, col - 1, -1);
}

// ---- formats, fonts and styles ----

int32_t TXlsFile::Get_FormatCount() const {
  CheckWkConnected();
  return FWorkbook->Globals().CellXF().Get_Count();
}

int32_t TXlsFile::Get_FontCount() const { return FWorkbook->Globals().Fonts().Get_Count(); }

TXlrFont TXlsFile::Get_GetDefaultFont() const { return FWorkbook->Globals().GetDefaultFont(); }

TXlrFont TXlsFile::Get_GetDefaultFontNormalStyle() const {
  CheckWkConnected();
  return FWorkbook->Globals().GetStyleFormat(0).Font;
}

int32_t TXlsFile::Get_StyleCount() const { return FWorkbook->Globals().Styles().Get_Count(); }

std::u16string TXlsFile::GetFormatString(int32_t xf) const {
  const TXFRecordList& xfs = FWorkbook->Globals().CellXF();
  // Any xf outside the list falls back to 0. An empty list gives an empty string before index 0 is
  // read.
  if (xf < 0 || xf >= xfs.Get_Count()) xf = 0;
  if (xfs.Get_Count() == 0) return u"";
  return FWorkbook->Globals().Formats().Format(xfs[xf]->FormatIndex());
}

TXlrFormat TXlsFile::GetFormat(int32_t xf) const { return FWorkbook->Globals().GetCellFormat(xf); }

TXlrFont TXlsFile::GetFont(int32_t index) const { return FWorkbook->Globals().Fonts().GetFont(index); }

int32_t TXlsFile::AddFont(const TXlrFont& font) { return FWorkbook->Globals().Fonts().AddFont(font); }

TUIColor TXlsFile::GetColorPalette(int32_t index) const {
  const TPaletteRecord* palette = FWorkbook->Globals().Palette();
  // The index is 1-based; a workbook without a palette record uses the standard colours.
  return palette ? palette->GetRgbColor(index - 1) : TPaletteRecord::StandardRgbColor(index - 1);
}

std::u16string TXlsFile::GetStyleName(int32_t index) const { return FWorkbook->Globals().Styles().GetStyleName(index); }

TXlrFormat TXlsFile::GetStyle(int32_t index) const {
  // The style's XF, not the style index itself, is passed to GetStyleFormat.
  return FWorkbook->Globals().GetStyleFormat(FWorkbook->Globals().Styles().GetStyle(index));
}

TXlrFormat TXlsFile::GetStyle(const std::u16string& name, bool convertToCellStyle) const {
  const TWorkbookGlobals& g = FWorkbook->Globals();
  TXlrFormat result;
  TStyleRecord* style = nullptr;
  // A style in the workbook wins. Otherwise the name is taken as a built-in style with its level,
  // and its default format is returned.
  if (g.Styles().Find(name, style)) {
    result = g.GetStyleFormat(style->XF);
  } else {
    int32_t level = 0;
    const int32_t id = TBuiltInStyles::GetIdAndLevel(name, level);
    result = TBuiltInStyles::GetDefaultStyle(id, level);
  }
  if (convertToCellStyle) {
    // Turned into a cell format whose parent is the named style.
    result.IsStyle = false;
    result.ParentStyle = name;
  }
  return result;
}

}  // namespace xlr
