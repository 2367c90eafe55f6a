#pragma once
// Reading one sheet of a workbook into a grid (the data table or the rules),
// with the log lines and messages the user sees.

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace qv {

// The part of a workbook the tables are read through (row and column 0-based).
class IWorkbookSource {
 public:
  virtual ~IWorkbookSource() = default;
  virtual int SheetCount() = 0;
  virtual QString SheetName(int index) = 0;  // 1-based
  virtual void SetActiveSheet(int index) = 0;  // 1-based
  virtual int RowCount() = 0;
  virtual int ColCount() = 0;
  // The text the grid shows for a cell.
  virtual QString CellText(int row, int col) = 0;
  // The texts of a whole row, one per element of cells (blank where the row has none).
  virtual void RowTexts(int row, std::vector<QString>& cells) {
    for (std::size_t c = 0; c < cells.size(); ++c) cells[c] = CellText(row, int(c));
  }
  // The threads the reading may keep busy, as the opener chose them: with 2 or more, a
  // sheet of at least RowThreadMinCells() cells has its rows' texts made on a worker while
  // the sink takes the rows before.
  virtual int Threads() { return 1; }
  virtual int64_t RowThreadMinCells() { return 200000; }
};

// A failure of the workbook reader, with the reader's own message.
class TReadError : public std::runtime_error {
 public:
  explicit TReadError(const QString& message)
      : std::runtime_error(message.toStdString()), FMessage(message) {}
  const QString& Message() const { return FMessage; }

 private:
  QString FMessage;
};

// Opens a workbook by file name; throws (preferably TReadError) when it cannot.
using TWorkbookOpener = std::function<std::unique_ptr<IWorkbookSource>(const QString& fileName)>;

// Where the rows of a sheet go.
class ITableSink {
 public:
  virtual ~ITableSink() = default;
  virtual void Clear() = 0;
  virtual void SetColumnCount(int cols) = 0;
  // How many more rows may come (the sheet's rows, blank ones and the names row among
  // them): room can be made once instead of growing row by row.
  virtual void ExpectRows(int) {}
  // The cells may be moved from.
  virtual void AddRow(std::vector<QString>& cells, int sheetRow) = 0;
  virtual int RowCount() const = 0;
};

struct TReadProgress {
  std::atomic<int> Max{0};
  std::atomic<int> Position{0};
};

// What the window does for the reading: log, status bar, message boxes, and
// running the long part while the window stays alive.
class ILoadHost {
 public:
  virtual ~ILoadHost() = default;
  virtual void Messaggio(const QString& text) = 0;
  virtual void MessaggioStart(const QString& text) = 0;
  virtual void MessaggioEnd(const QString& text) = 0;
  virtual void StatusText(const QString& text) = 0;
  virtual void ShowInformation(const QString& text) = 0;
  virtual bool FileExists(const QString& fileName) = 0;
  // Runs `work` (possibly on another thread) and returns when it is done,
  // keeping the window painted and the progress bar moving meanwhile.
  virtual void RunLong(const std::function<void()>& work, TReadProgress& progress) = 0;
  // Called with the progress bar back at 0.
  virtual void ProgressReset() {}
};

struct TTableReadResult {
  bool Ok = false;
  // Not Ok: the file does not exist (the sink untouched), or the reader could not open it or
  // find the sheet (the sink cleared); otherwise reading the cells failed.
  bool Missing = false;
  bool NotOpened = false;
  QString Error;  // what went wrong, for the log (empty when Ok)
};

// Reads the sheet (the one active in the file when `sheet` is blank) into the
// sink, skipping rows whose cells are all blank. A failure leaves the sink to
// the caller to discard.
// The rows' texts may be made on a worker (see IWorkbookSource::Threads).
TTableReadResult LeggiTabellaXLS(const QString& fileName, const QString& sheet, ITableSink& sink,
                                 const QString& gridLabel, bool append, const TWorkbookOpener& opener,
                                 ILoadHost& host);

}  // namespace qv
