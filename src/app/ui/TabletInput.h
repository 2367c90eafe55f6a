// The tablet input dialog: pick a value from a list with large targets.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace qv {

class TfrmTabletInput : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmTabletInput(QWidget* parent = nullptr);

  QLabel* Label1 = nullptr;
  QListWidget* ListBox1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QPushButton* btnOk = nullptr;      // "Conferma": accepts; disabled until an item is clicked
  QPushButton* btnUscita = nullptr;  // "Uscita": cancels

  // Title, values, an empty edit and "Conferma" disabled until a value is clicked.
  void SetValues(const QString& title, const QStringList& items);

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace qv
