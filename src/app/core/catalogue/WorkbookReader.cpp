#include "app/core/catalogue/WorkbookReader.h"

#include <algorithm>

#include "app/core/catalogue/CatalogueText.h"
#include "app/core/catalogue/CellText.h"
#include "xlr/XlsFile.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/model/CellList.h"
#include "xlr/model/Sheet.h"
#include "xlr/model/Workbook.h"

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
  int Threads() override { return FXls->ReadOptions().Threads; }

  // Walks the row's own cells, not every column. A shared string's text is made once
  // per string of the workbook: every later cell holding it gets the same text back.
  void RowTexts(int row, std::vector<QString>& cells) override {
    const xlr::TCellList& list = FXls->Workbook().Sheets()[FXls->Get_ActiveSheet() - 1].Cells();
    const auto rowCells = list.Cells(row);
    std::size_t next = 0;
    for (const xlr::TCell& cell : rowCells) {
      const std::size_t col = std::size_t(cell.Get_Col());
      if (col >= cells.size()) break;
      for (; next < col; ++next) cells[next] = QString();
      next = col + 1;
      if (cell.IsSharedString()) {
        if (cell.Value >= FShared.size()) FShared.resize(std::max<std::size_t>(cell.Value + 1, FShared.size() * 2));
        QString& text = FShared[cell.Value];
        if (text.isNull()) {
          list.GetSlotValue(cell, FValue, xlr::TWState{});
          text = xGetVal(FValue, FTexts.Decimal());
        }
        cells[col] = text;
      } else {
        list.GetSlotValue(cell, FValue, xlr::TWState{});
        cells[col] = FTexts.Text(FValue, int(col));
      }
    }
    for (; next < cells.size(); ++next) cells[next] = QString();
  }

 private:
  std::unique_ptr<xlr::TXlsFile> FOwned;
  xlr::TXlsFile* FXls;
  TCellTexts FTexts;
  xlr::TCellValue FValue;         // reused for every cell a row walk reads
  std::vector<QString> FShared;  // texts by the shared string's place in the workbook
};

}  // namespace

std::unique_ptr<IWorkbookSource> WorkbookSource(xlr::TXlsFile& xls) {
  return std::make_unique<TXlsWorkbookSource>(xls);
}

std::unique_ptr<IWorkbookSource> OpenWorkbook(const QString& fileName) {
  try {
    // The program asks for the cores it may use: the reader and the row reading share them.
    auto xls = std::make_unique<xlr::TXlsFile>();
    xlr::TReadOptions options;
    options.Threads = xlr::UsableCores();
    xls->SetReadOptions(options);
    xls->Open(ToU16(fileName));
    return std::make_unique<TXlsWorkbookSource>(std::move(xls));
  } catch (const xlr::EXlrException& e) {
    throw TReadError(FromU16(e.Message()));
  }
}

}  // namespace qv
