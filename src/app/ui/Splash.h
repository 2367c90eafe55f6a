// The about window, also shown as a splash shortly after start-up.
#pragma once

#include <QDialog>

namespace qv {

class TfrmSplash : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmSplash(QWidget* parent = nullptr);

  // True when shown as the start-up splash.
  bool ShowSplash = false;
};

}  // namespace qv
