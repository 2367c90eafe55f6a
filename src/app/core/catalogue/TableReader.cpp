#include "app/core/catalogue/TableReader.h"

#include "app/core/catalogue/CatalogueText.h"

namespace qv {

namespace {
const QChar Q = u'"';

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
  if (!host.FileExists(fileName)) {
    res.Error = QStringLiteral("Il file [") + fileName + QStringLiteral("] non esiste.");
    host.Messaggio(res.Error);
    return res;
  }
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
            for (int i = 1; i <= book->SheetCount() && !found; ++i)
              if (TrimText(book->SheetName(i)).toLower() == want) found = i;
            if (!found) return;
            book->SetActiveSheet(found);
          }
          stage = Stage::Cells;
          const int cols = book->ColCount();
          const int rows = book->RowCount();
          progress.Max = rows > 0 ? rows - 1 : 0;
          if (!append || sink.RowCount() == 0) sink.SetColumnCount(cols);
          sink.ExpectRows(rows);
          std::vector<QString> cells(std::size_t(std::max(cols, 0)));
          for (int r = 0; r < rows; ++r) {
            book->RowTexts(r, cells);
            bool blank = true;
            for (const QString& cell : cells)
              if (!IsBlankText(cell)) {
                blank = false;
                break;
              }
            if (!blank) sink.AddRow(cells, r);
            progress.Position = r + 1;
          }
          stage = Stage::Done;
        } catch (...) {
          failure = std::current_exception();
        }
      },
      progress);

  if (failure) {
    const QString why = ErrorText(failure);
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
  host.MessaggioEnd(QStringLiteral("terminata. Letti nr. ") + QString::number(std::max(sink.RowCount(), 1)) +
                    QStringLiteral(" record"));
  if (!res.Ok && failure) host.Messaggio(res.Error);
  host.StatusText(QStringLiteral("Termine lettura file"));
  return res;
}

}  // namespace qv
