#include "app/core/catalogue/WorkbookReader.h"

#include "app/core/catalogue/CatalogueText.h"
#include "app/core/catalogue/CellText.h"
#include "xlr/XlsFile.h"
#include "xlr/core/XlrMessages.h"

namespace qv {

namespace {

std::u16string ToU16(const QString& s) {
  return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), std::size_t(s.size()));
}
QString FromU16(const std::u16string& s) { return QString(reinterpret_cast<const QChar*>(s.data()), qsizetype(s.size())); }

// The active sheet of a workbook opened with the reader.
class TXlsWorkbookSource final : public IWorkbookSource {
 public:
  explicit TXlsWorkbookSource(std::unique_ptr<xlr::TXlsFile> owned)
      : FOwned(std::move(owned)), FXls(FOwned.get()), FTexts(RegionalDecimalSeparator()) {}
  explicit TXlsWorkbookSource(xlr::TXlsFile& xls) : FXls(&xls), FTexts(RegionalDecimalSeparator()) {}

  int SheetCount() override { return FXls->Get_SheetCount(); }
  QString SheetName(int index) override { return FromU16(FXls->GetSheetName(index)); }
  void SetActiveSheet(int index) override { FXls->Set_ActiveSheet(index); }
  int RowCount() override { return FXls->Get_RowCount(); }
  int ColCount() override {
    const int cols = FXls->Get_ColCount();
    FTexts.SetColumnCount(cols);
    return cols;
  }
  QString CellText(int row, int col) override { return FTexts.Text(FXls->GetCellValue(row + 1, col + 1), col); }

 private:
  std::unique_ptr<xlr::TXlsFile> FOwned;
  xlr::TXlsFile* FXls;
  TCellTexts FTexts;
};

}  // namespace

std::unique_ptr<IWorkbookSource> WorkbookSource(xlr::TXlsFile& xls) {
  return std::make_unique<TXlsWorkbookSource>(xls);
}

std::unique_ptr<IWorkbookSource> OpenWorkbook(const QString& fileName) {
  try {
    return std::make_unique<TXlsWorkbookSource>(std::make_unique<xlr::TXlsFile>(ToU16(fileName)));
  } catch (const xlr::EXlrException& e) {
    throw TReadError(FromU16(e.Message()));
  }
}

}  // namespace qv
