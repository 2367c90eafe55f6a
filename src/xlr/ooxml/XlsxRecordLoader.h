// The .xlsx loader: turns the parts of a spreadsheet package into the records of the
// workbook model, so that the rest of the reader sees a package exactly as it sees a
// binary workbook. It reads only through the cursor (TOpenXmlReader).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "xlr/model/RecordLoader.h"
#include "xlr/model/XlrFont.h"
#include "xlr/ooxml/OpenXmlReader.h"
#include "xlr/ooxml/XlsxSheetLoader.h"

namespace xlr {

class TSST;
class TCoreExcelFile;
class TWorkbookGlobals;
class TSheetList;
class TXFRecord;
class TSheet;

// The fields of a font that a rich-text run's properties named.
struct TXlrApplyFont {
  bool Name = false, Size = false, Color = false, Style = false, Underline = false, Family = false,
       CharSet = false, Scheme = false;
};

// The run of a rich string being read.
struct TRichTextRun {
  int32_t FirstChar = 0;
  TXlrFont Font;
  bool HasFont = false;  // the run had its own properties (rPr)
};

struct TXlsxFontReaderWriter {
  // At a font element (font or rPr): reads its children into font; the cursor then
  // stands after the element. applied may be null.
  static void ReadFont(TOpenXmlReader& cursor, TXlrFont& font, TXlrApplyFont* applied);
  static TFontScheme GetFontScheme(std::u16string_view text);
};

struct TXlsxColorReaderWriter {
  // The colour of the current element's attributes; automatic of the given kind when it
  // names none.
  static TExcelColor GetColor(TOpenXmlReader& cursor, TAutomaticColor automaticKind);
};

class TXlsxRecordLoader : public TBaseXlsxRecordLoader {
public:
  // sst is the table ReadSST fills (the workbook's when null); xls serves the fonts of
  // rich strings.
  TXlsxRecordLoader(TOpenXmlReader& dataStream, TSST* sst, TCoreExcelFile* xls);
  ~TXlsxRecordLoader() override;

  void ReadWorkbook(TWorkbookGlobals& globals, bool& isMacroEnabled) override;
  void ReadStyles(TWorkbookGlobals& globals) override;
  void ReadSST() override;
  void SwitchSheets() override {}
  // With 0 or more, a shared-strings part of at least this many bytes is read on a worker
  // while this thread fills the table; -1 (the default) reads it in line.
  int64_t SSTWorkerMinBytes = -1;
  void ReadSheet(const std::u16string& relationshipId, TSheetList& sheets, TWorkbookGlobals& globals) override;

  TOpenXmlReader& DataStream;
  TSST* SST;
  TCoreExcelFile* xls;
  const TOpenXmlNamespaces* OpenXmlNamespaces;
  TEncryptionData* Encryption() const { return DataStream.Encryption(); }

private:
  void ReadActualWorkbook(TWorkbookGlobals& globals);
  // Reads the items of the shared-strings part in file order and hands each to sink:
  // Reserve (the counts the part announces), Plain (a text, valid until the next item) or
  // Rich (an item with runs; the record may be moved from).
  template <class TSink>
  void ReadSSTItems(TSink& sink);
  template <class TSink>
  void ReadPlainItems(TSink& sink);
  // ReadSST with the items read on a worker; false when no thread can be had.
  bool ReadSSTOnWorker();
  void ReadBookViews(TWorkbookGlobals& globals);
  void ReadSheets(TWorkbookGlobals& globals);
  void ReadWorkbookPr(TWorkbookGlobals& globals);
  void ReadActualStyles(TWorkbookGlobals& globals);
  void ReadNumFmts(TWorkbookGlobals& globals);
  void ReadFonts(TWorkbookGlobals& globals);
  void ReadFills(TWorkbookGlobals& globals);
  void ReadBorders(TWorkbookGlobals& globals);
  void ReadXFs(TWorkbookGlobals& globals, bool isStyle);
  void ReadXF(TWorkbookGlobals& globals, bool isStyle);
  void ReadCellStyles(TWorkbookGlobals& globals);
  void ReadColors(TWorkbookGlobals& globals);
  void ReadIndexedColors(TWorkbookGlobals& globals);
  TXlsxMadeCells FMadeCells;  // over all sheets, against the workbook's caps
  int32_t FNumFmtsRead = 0;   // number formats are kept by id, so they are counted here
};

// Makes the package loader for a workbook object.
class TBaseXlsxRecordLoaderFactory {
public:
  virtual ~TBaseXlsxRecordLoaderFactory() = default;
  virtual std::unique_ptr<TXlsxRecordLoader> CreateClass(TOpenXmlReader& dataStream, TCoreExcelFile* xls) const = 0;
};

class TXlsxRecordLoaderFactory : public TBaseXlsxRecordLoaderFactory {
public:
  std::unique_ptr<TXlsxRecordLoader> CreateClass(TOpenXmlReader& dataStream, TCoreExcelFile* xls) const override {
    return std::make_unique<TXlsxRecordLoader>(dataStream, nullptr, xls);
  }
  // The one instance, constant.
  static const TXlsxRecordLoaderFactory& Instance();
};

}  // namespace xlr
