// The range dialog: lower and upper bound of a numeric search.
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace qv {

class TfrmRange : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmRange(QWidget* parent = nullptr);

  QLabel* LabelDa = nullptr;      // "Da"
  QLabel* LabelA = nullptr;       // "A"
  QComboBox* ComboDa = nullptr;   // editable
  QComboBox* ComboA = nullptr;    // editable
  QPushButton* BtnImposta = nullptr;  // "Imposta": accepts
  QPushButton* BtnUscita = nullptr;   // "Uscita": cancels
};

}  // namespace qv
