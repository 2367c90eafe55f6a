#include "app/ui/Overlay.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>

namespace qv {

TOverlayPanel::TOverlayPanel(QWidget* parent) : QFrame(parent) {}

bool TOverlayPanel::event(QEvent* event) {
  // An Escape that no control used reaches the window; one given to a control beside the panel
  // (the grid it was opened from) closes it too.
  if (event->type() == QEvent::ShowToParent) window()->installEventFilter(this);
  return QFrame::event(event);
}

bool TOverlayPanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && watched == window() && isVisible()) {
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && CloseButton &&
        CloseButton->isVisible() && CloseButton->isEnabled()) {
      CloseButton->click();
      return true;
    }
  }
  return QFrame::eventFilter(watched, event);
}

bool TOverlayPanel::focusNextPrevChild(bool next) {
  // Tab goes round its controls. Asked for on behalf of a control of it that is hidden or
  // disabled, it leaves the choice to the window.
  QWidget* start = window()->focusWidget();
  if (!start || !isAncestorOf(start) || !isVisible() || !start->isVisible() || !start->isEnabled())
    return QFrame::focusNextPrevChild(next);
  for (QWidget* w = start;;) {
    w = next ? w->nextInFocusChain() : w->previousInFocusChain();
    if (w == start) return true;
    if (isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) {
      w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return true;
    }
  }
}

}  // namespace qv
