// Where the focus goes when the control holding it is hidden or disabled, and the views that
// lie over the parameter panel: one rule for the whole window.
//
// Qt hands the focus of such a control on to the next one in the Tab chain, whatever the next
// key does there: adds a product, removes one, edits a chosen value. Here it goes instead to a
// neighbour where a key does no harm: the grid of its view, or the view's own "Chiudi".
#include <QApplication>
#include <QScrollArea>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>

#include "app/ui/Main.h"

namespace qv {

std::array<QWidget*, 3> TfrmMain::ViewsOverPanel() const {
  // Top first: the card lies over the photo pages it was opened from.
  return {SheetPanel, ScrollBoxConfronto, PanelShowArticoli};
}

QWidget* TfrmMain::SafeFocusIn(const QWidget* view) const {
  if (view == SheetPanel) return sbExit;
  if (view == ScrollBoxConfronto) return SGConfronto;
  return sbExit3;
}

bool TfrmMain::TakesFocus(const QWidget* w) const {
  return w && w->window() == this && w->isVisibleTo(this) && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
}

void TfrmMain::CoverPanel() {
  // Under the card, the photo pages or the comparison the parameter panel takes no focus, key or
  // click: Tab would walk through controls no one sees. What follows from the views' visibility
  // alone, so that it is right whichever of their events comes first.
  bool covered = false;
  for (const QWidget* view : ViewsOverPanel()) covered = covered || !view->isHidden();
  ScreenPanelScroll->setEnabled(!covered);
}

QWidget* TfrmMain::FocusNeighbour(const QWidget* lost) {
  CoverPanel();
  // The paging buttons hand the focus to each other, so that the next Space turns a page again.
  if (lost == sbLeft || lost == sbRight) {
    QWidget* other = lost == sbLeft ? sbRight : sbLeft;
    if (TakesFocus(other)) return other;
  }
  const std::array<QWidget*, 3> views = ViewsOverPanel();
  for (std::size_t i = 0; i < views.size(); ++i) {
    QWidget* view = views[i];
    const bool paging = view == PanelShowArticoli && (lost == sbLeft || lost == sbRight);
    if (!lost || !(view->isAncestorOf(lost) || paging)) continue;
    // In a view still shown, its own safe control; from a view that went, back where the focus
    // was before it showed.
    QWidget* to = !view->isHidden() ? SafeFocusIn(view) : FFocusBefore[i].data();
    if (TakesFocus(to)) return to;
    break;
  }
  // Elsewhere the product grid; while it is folded away under a view, that view's safe control;
  // before a table is read, "Lettura".
  if (TakesFocus(SG)) return SG;
  for (const QWidget* view : views)
    if (!view->isHidden() && TakesFocus(SafeFocusIn(view))) return SafeFocusIn(view);
  if (TakesFocus(sbLoad)) return sbLoad;
  return nullptr;
}

void TfrmMain::MoveFocusFrom(QWidget* lost) {
  if (QWidget* to = FocusNeighbour(lost)) to->setFocus(Qt::OtherFocusReason);
  else if (lost && lost == focusWidget()) lost->clearFocus();  // keys are not to reach a control no one sees
}

void TfrmMain::GiveFocusBack(QWidget* before) {
  if (TakesFocus(before)) before->setFocus(Qt::OtherFocusReason);
  else MoveFocusFrom(before);
}

bool TfrmMain::focusNextPrevChild(bool next) {
  // Asked for while the control with the focus is hidden or disabled: the focus goes by the rule.
  // A Tab key comes from a control that can take it.
  if (QWidget* focus = focusWidget(); focus && !TakesFocus(focus)) {
    MoveFocusFrom(focus);
    return true;
  }
  return QMainWindow::focusNextPrevChild(next);
}

void TfrmMain::WatchLostFocus() {
  // A control disabled with its container (a view covering the panel, a dialog opened from it)
  // loses the focus to no control at all.
  FLostFocus = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    if (!now && old && old->window() == this && !TakesFocus(old)) MoveFocusFrom(old);
  });
}

void TfrmMain::ViewShown(QWidget* view, bool shown) {
  const std::array<QWidget*, 3> views = ViewsOverPanel();
  const std::size_t i = std::size_t(std::find(views.begin(), views.end(), view) - views.begin());
  if (i >= views.size()) return;
  if (shown) {
    // Noted before the panel is covered, which takes the focus from the panel's controls.
    FFocusBefore[i] = focusWidget();
    CoverPanel();
    // The card takes the keyboard, as a dialog does.
    if (view == SheetPanel) sbExit->setFocus(Qt::OtherFocusReason);
    return;
  }
  CoverPanel();
  // A control of it with the focus has handed it on by now, unless another window had the
  // keyboard as the view went.
  if (QWidget* focus = focusWidget(); focus && view->isAncestorOf(focus)) MoveFocusFrom(focus);
  FFocusBefore[i] = nullptr;
}

}  // namespace qv
