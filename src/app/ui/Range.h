// The range dialog: lower and upper bound of a numeric search.
#pragma once

#include <QDialog>

#include "app/core/catalogue/ParameterPanel.h"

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

  // Both lists get the field's values; the bounds start at the lowest and highest number.
  void SetValues(const TRangeChoice& choice);
  // "lo<>hi" from the two bounds.
  QString RangeText() const;

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace qv
