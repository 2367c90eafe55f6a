/*
 * Reads one workbook sheet into an ITableSink and logs through the host. The long part runs inside
 * host.RunLong: it opens the book, picks the sheet by name, then moves the non-blank rows into the
 * sink, either on the calling thread or with a worker that makes batches of row texts ahead. A
 * stage variable records how far it got. After RunLong returns, the stage and any caught exception
 * decide the result flags, messages and log lines.
 */
#include "app/core/catalogue/TableReader.h"

#include <algorithm>
#include <exception>
#include <new>
#include <system_error>
#include <thread>

#include "app/core/catalogue/CatalogueText.h"
#include "xlr/core/HandOff.h"

namespace qv {

namespace {
const QChar Q = u'"';

// A row is blank when IsBlankText holds for every cell; such rows never reach the sink.
bool BlankRow(const QString* cells, std::size_t count) {
  for (std::size_t c = 0; c < count; ++c)
    if (!IsBlankText(cells[c])) return false;
  return true;
}

// The rows of a sheet, read and handed to the sink on this thread.
void RowsInLine(IWorkbookSource& book, ITableSink& sink, int rows, int cols, TReadProgress& progress) {
  std::vector<QString> cells(std::size_t(std::max(cols, 0)));
  for (int r = 0; r < rows; ++r) {
    book.RowTexts(r, cells);
    // Rows keep their 0-based sheet index, so the sink sees the gaps left by blank rows.
    if (!BlankRow(cells.data(), cells.size())) sink.AddRow(cells, r);
    progress.Position = r + 1;
  }
}

// The same with the rows' texts made on a worker, a batch of rows ahead of the sink, which
// takes them in sheet order on this thread. A failure of the texts surfaces after the rows
// before it; one of the sink stops the worker. False when no thread can be started
// (nothing read then).
bool RowsOnThread(IWorkbookSource& book, ITableSink& sink, int rows, int cols, TReadProgress& progress) {
  const std::size_t width = std::size_t(std::max(cols, 0));
  constexpr int BatchRows = 256;
  struct TBatch {
    std::vector<QString> Cells;  // BatchRows rows of width texts
    std::vector<int> Rows;       // the sheet rows of the ones not blank
    int End = 0;                 // the rows read up to here
  };
  xlr::THandOff<TBatch> texts(4);
  try {
    texts.Start([&] {
      std::vector<QString> cells(width);
      for (int r = 0; r < rows;) {
        std::unique_ptr<TBatch> batch = texts.Fresh();
        // Non-blank rows are packed from the start of Cells, width texts each; only the first
        // Rows.size() rows of the batch hold data.
        batch->Cells.resize(width * BatchRows);
        batch->Rows.clear();
        try {
          for (const int end = std::min(rows, r + BatchRows); r < end; ++r) {
            book.RowTexts(r, cells);
            if (BlankRow(cells.data(), width)) continue;
            std::move(cells.begin(), cells.end(), batch->Cells.begin() + std::ptrdiff_t(batch->Rows.size() * width));
            batch->Rows.push_back(r);
          }
        } catch (...) {
          // End marks the row reached, so the good rows before the failure are handed on before
          // the exception leaves the worker.
          batch->End = r;
          texts.Put(std::move(batch));  // the rows before the failure first
          throw;
        }
        batch->End = r;
        texts.Put(std::move(batch));
      }
    });
  } catch (const std::system_error&) {
    return false;
  }
  std::vector<QString> cells(width);
  // Batches come back in sheet order until Take returns null. Each batch goes back through
  // GiveBack once its rows have been moved into the sink.
  while (std::unique_ptr<TBatch> batch = texts.Take()) {
    for (std::size_t i = 0; i < batch->Rows.size(); ++i) {
      QString* row = batch->Cells.data() + i * width;
      std::move(row, row + width, cells.begin());
      sink.AddRow(cells, batch->Rows[i]);
      // Position follows each row, then moves to End, so blank rows at the end of a batch also
      // count.
      progress.Position = batch->Rows[i] + 1;
    }
    progress.Position = batch->End;
    texts.GiveBack(std::move(batch));
  }
  return true;
}

// Rethrows to pick the message: TReadError's own text, a std::exception's what() read as UTF-8, or
// a fixed text for anything else.
QString ErrorText(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const TReadError& x) {
    return x.Message();
  } catch (const std::exception& x) {
    return QString::fromUtf8(x.what());
  } catch (...) {
    return QStringLiteral("Errore sconosciuto.");
  }
}
}  // namespace

TTableReadResult LeggiTabellaXLS(const QString& fileName, const QString& sheet, ITableSink& sink,
                                 const QString& gridLabel, bool append, const TWorkbookOpener& opener,
                                 ILoadHost& host) {
  TTableReadResult res;
  // A missing file leaves the sink untouched because Clear comes after this check.
  if (!host.FileExists(fileName)) {
    res.Missing = true;
    res.Error = QStringLiteral("Il file [") + fileName + QStringLiteral("] non esiste.");
    host.Messaggio(res.Error);
    return res;
  }
  // Without append the sink is emptied before reading; with append its existing rows stay.
  if (!append) sink.Clear();
  const bool named = !TrimText(sheet).isEmpty();
  if (named)
    host.MessaggioStart(QStringLiteral("Lettura file: ") + fileName + QStringLiteral(" - Foglio: ") + Q + sheet + Q +
                        QStringLiteral(" - Griglia dati: ") + Q + gridLabel + Q);
  else
    host.MessaggioStart(QStringLiteral("Lettura file: ") + fileName + QStringLiteral(" - Griglia dati: ") + Q +
                        gridLabel + Q);
  host.StatusText(QStringLiteral("Lettura file in corso..."));

  enum class Stage { Open, Sheet, Cells, Done } stage = Stage::Open;
  std::exception_ptr failure;
  TReadProgress progress;
  host.RunLong(
      [&] {
        try {
          std::unique_ptr<IWorkbookSource> book = opener(fileName);
          if (!book) throw TReadError(QStringLiteral("Il file non si apre."));
          stage = Stage::Sheet;
          if (named) {
            const QString want = TrimText(sheet).toLower();
            int found = 0;
            // Sheet names compare trimmed and case-blind; 0 stands for not found, so the index
            // starts at 1.
            for (int i = 1; i <= book->SheetCount() && !found; ++i)
              if (TrimText(book->SheetName(i)).toLower() == want) found = i;
            // This returns with the stage still at Sheet and no failure, which the code after
            // RunLong reports as a sheet not found.
            if (!found) return;
            book->SetActiveSheet(found);
          }
          stage = Stage::Cells;
          const int cols = book->ColCount();
          const int rows = book->RowCount();
          // Max is rows - 1, or 0 for an empty sheet.
          progress.Max = rows > 0 ? rows - 1 : 0;
          // Appending onto a sink that already has rows keeps its column count.
          if (!append || sink.RowCount() == 0) sink.SetColumnCount(cols);
          sink.ExpectRows(rows);
          // The worker is used only when the book allows more than one thread and rows × cols
          // reaches its threshold: 10000 rows × 25 columns = 250000 meets the default 200000. The
          // 64-bit product keeps large sheets from overflowing int.
          const bool onThread = book->Threads() > 1 && int64_t(rows) * std::max(cols, 0) >= book->RowThreadMinCells();
          if (!onThread || !RowsOnThread(*book, sink, rows, cols, progress))
            RowsInLine(*book, sink, rows, cols, progress);
          stage = Stage::Done;
        } catch (...) {
          failure = std::current_exception();
        }
      },
      progress);

  // NotOpened covers an opener failure and a sheet not found without an exception; a failure while
  // reading cells leaves it false.
  res.NotOpened = stage == Stage::Open || (stage == Stage::Sheet && !failure);
  if (failure) {
    const QString why = ErrorText(failure);
    // Only a failure at the Open stage also shows a message box.
    if (stage == Stage::Open)
      host.ShowInformation(QStringLiteral("Attenzione il file [") + fileName +
                           QStringLiteral("] risulta utilizzato da un altro programma. Impossibile procedere con la lettura."));
    res.Error = QStringLiteral("Errore nella lettura del file [") + fileName + QStringLiteral("]: ") + why;
  } else if (stage == Stage::Sheet) {
    res.Error = QStringLiteral("Attenzione il foglio [") + sheet + QStringLiteral("] del file [") + fileName +
                QStringLiteral("] non è stato trovato oppure il file risulta utilizzato da un altro programma.");
    host.ShowInformation(res.Error);
  } else {
    res.Ok = true;
  }
  host.ProgressReset();
  // The count shown is at least 1, even when the sink is empty.
  host.MessaggioEnd(QStringLiteral("terminata. Letti nr. ") + QString::number(std::max(sink.RowCount(), 1)) +
                    QStringLiteral(" record"));
  // The error is logged only when an exception was caught; a missing sheet has already been shown
  // in a message box.
  if (!res.Ok && failure) host.Messaggio(res.Error);
  host.StatusText(QStringLiteral("Termine lettura file"));
  return res;
}

}  // namespace qv
