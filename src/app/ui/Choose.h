// The dialog that lists the chosen search values, to free some of them.
#pragma once

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

namespace qv {

class TfrmChoose : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmChoose(QWidget* parent = nullptr);

  QLabel* Label1 = nullptr;
  QListWidget* CLB = nullptr;            // checkable entries
  QPushButton* btnConferma = nullptr;    // "Conferma": accepts
  QPushButton* btnCancel = nullptr;      // "Annulla": cancels
};

}  // namespace qv
