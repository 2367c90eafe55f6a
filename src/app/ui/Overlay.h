// A panel laid over part of its window, as a modal dialog lies over its owner.
#pragma once

#include <QFrame>
#include <QPointer>

class QAbstractButton;

namespace qv {

// Once shown it has the focus, Tab and Shift+Tab go round its own controls, and Escape presses
// its close button. Hidden while it has the focus, it asks for the focus to go back where it was
// before it showed. (What lies under it is its owner's to disable.)
class TOverlayPanel : public QFrame {
  Q_OBJECT
 public:
  explicit TOverlayPanel(QWidget* parent = nullptr);

  QWidget* FirstFocus = nullptr;           // takes the focus when it shows
  QAbstractButton* CloseButton = nullptr;  // pressed by Escape

 signals:
  // `before` had the focus when it showed; null when that widget is gone.
  void ReturnFocus(QWidget* before);

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  QPointer<QWidget> FFocusBefore;
};

}  // namespace qv
