// The dialog that lists the chosen search values, to free some of them.
#pragma once

#include <QDialog>

#include <vector>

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

  // Entries 1..MaxA, each with the field it stands for; as many as there are fields.
  void ClearA();
  void AddA(int field, const QString& text);  // a checked entry
  int MaxA() const { return int(A.size()); }
  // Whether entry n (1-based) is still checked; `field` gets its field, -1 for no entry.
  bool IsChecked(int n, int& field) const;

 private:
  std::vector<int> A;
};

}  // namespace qv
