#include "app/ui/Overlay.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>

namespace qv {

TOverlayPanel::TOverlayPanel(QWidget* parent) : QFrame(parent) {}

bool TOverlayPanel::event(QEvent* event) {
  if (event->type() == QEvent::ShowToParent) {
    FFocusBefore = window()->focusWidget();
    if (FirstFocus) FirstFocus->setFocus(Qt::OtherFocusReason);
  } else if (event->type() == QEvent::HideToParent) {
    if (const QWidget* focus = window()->focusWidget(); focus && isAncestorOf(focus)) {
      emit ReturnFocus(FFocusBefore);
      // Nowhere to go: keys are not to reach a hidden control.
      if (QWidget* still = window()->focusWidget(); still && isAncestorOf(still)) still->clearFocus();
    }
    FFocusBefore = nullptr;
  }
  return QFrame::event(event);
}

void TOverlayPanel::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && CloseButton &&
      CloseButton->isVisible() && CloseButton->isEnabled()) {
    CloseButton->click();
    return;
  }
  QFrame::keyPressEvent(event);
}

bool TOverlayPanel::focusNextPrevChild(bool next) {
  // Hiding asks for a control to take the focus on: it goes back where it was instead, once
  // the panel is hidden.
  if (isHidden()) return true;
  QWidget* start = window()->focusWidget();
  if (!start || !isAncestorOf(start)) start = this;
  for (QWidget* w = start;;) {
    w = next ? w->nextInFocusChain() : w->previousInFocusChain();
    if (w == start) return start != this;
    if (isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) {
      w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return true;
    }
  }
}

}  // namespace qv
