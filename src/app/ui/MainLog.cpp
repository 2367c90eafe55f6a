// The on-screen log and the status bar.
#include "app/core/Log.h"
#include "app/ui/Main.h"

#include <QLabel>
#include <QListWidget>

namespace qv {

namespace {

// Each log line is stamped with the moment it is added, formatted by DateTimeToStr.
QString Now() { return DateTimeToStr(QDateTime::currentDateTime()); }

}  // namespace

// Adds a complete line and makes it the current row, so the list follows the newest entry;
// ProcessMessages is called only after the line and the selection are in place.
void TfrmMain::Messaggio(const QString& text) {
  Memo->addItem(MessaggioLine(Now(), text));
  Memo->setCurrentRow(Memo->count() - 1);
  ProcessMessages();
}

// Opens a line that a later MessaggioEnd completes, and puts that line's status form in panel 0.
void TfrmMain::MessaggioStart(const QString& text) {
  Memo->addItem(MessaggioStartLine(Now(), text));
  Memo->setCurrentRow(Memo->count() - 1);
  SetStatusText(0, StatusOfLogLine(Memo->item(Memo->count() - 1)->text()));
  ProcessMessages();
}

// Rewrites whatever line is last, so a Messaggio logged between MessaggioStart and this call
// receives the end text instead.
void TfrmMain::MessaggioEnd(const QString& text) {
  // An empty log has no line to finish: the text becomes a line of its own.
  if (Memo->count() == 0) Memo->addItem(MessaggioLine(Now(), text));
  else Memo->item(Memo->count() - 1)->setText(MessaggioEndLine(Memo->item(Memo->count() - 1)->text(), text));
  // Both branches leave at least one item, so the last item exists here.
  QListWidgetItem* last = Memo->item(Memo->count() - 1);
  Memo->setCurrentRow(Memo->count() - 1);
  SetStatusText(0, StatusOfLogLine(last->text()));
  ProcessMessages();
}

// Panel 0 is shared with MessaggioStart and MessaggioEnd, which overwrite the total.
void TfrmMain::AggiornaStatusBar(int total, int selected) {
  SetStatusText(0, QStringLiteral("Articoli totali: ") + QString::number(total));
  SetStatusText(1, QStringLiteral("Articoli selezionati: ") + QString::number(selected));
}

// Only panels 0 and 1 exist: SetStatusText(2, ...) does nothing.
void TfrmMain::SetStatusText(int panel, const QString& text) {
  if (panel < 0 || panel > 1) return;
  StatusPanels[static_cast<size_t>(panel)]->setText(text);
}

// Out-of-range panels give an empty string.
QString TfrmMain::StatusText(int panel) const {
  if (panel < 0 || panel > 1) return {};
  return StatusPanels[static_cast<size_t>(panel)]->text();
}

}  // namespace qv
