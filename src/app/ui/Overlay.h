// A panel laid over part of its window, as a modal dialog lies over its owner.
#pragma once

#include <QFrame>

class QAbstractButton;

namespace qv {

// Tab and Shift+Tab go round its own controls, and Escape presses its close button wherever the
// focus is in its window. Where the focus goes when it shows or hides, and what lies under it,
// are its window's to say.
class TOverlayPanel : public QFrame {
  Q_OBJECT
 public:
  explicit TOverlayPanel(QWidget* parent = nullptr);

  QAbstractButton* CloseButton = nullptr;  // pressed by Escape

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool focusNextPrevChild(bool next) override;
};

}  // namespace qv
