/*
 * A dialog of checkable entries, each added already checked by AddA, with A keeping each entry's
 * field in the same order as the list rows, so row n-1 and A[n-1] describe one entry. Callers
 * clear it with ClearA, add entries, run the dialog, then ask IsChecked for 1 through MaxA to
 * learn which fields stay chosen.
 */
#include "app/ui/Choose.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

TfrmChoose::TfrmChoose(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmChoose"));
  setWindowTitle(QStringLiteral("Impostazione parametri di ricerca"));
  auto* layout = new QVBoxLayout(this);
  Label1 = new QLabel(this);
  Label1->setTextFormat(Qt::PlainText);
  // Its text breaks where the text says: the dialog is as wide as its longest line.
  Label1->setWordWrap(false);
  CLB = new QListWidget(this);
  layout->addWidget(Label1);
  layout->addWidget(CLB, 1);
  auto* buttons = new QHBoxLayout;
  btnConferma = new QPushButton(QStringLiteral("Conferma"), this);
  btnCancel = new QPushButton(QStringLiteral("Annulla"), this);
  btnConferma->setDefault(true);
  buttons->addStretch(1);
  buttons->addWidget(btnConferma);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);
  resize(460, 380);
  connect(btnConferma, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmChoose::ClearA() {
  CLB->clear();
  A.clear();
}

void TfrmChoose::AddA(int field, const QString& text) {
  auto* item = new QListWidgetItem(text, CLB);
  // Enabled and checkable but not selectable, so the check box is the only state an entry carries.
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
  item->setCheckState(Qt::Checked);
  A.push_back(field);
}

bool TfrmChoose::IsChecked(int n, int& field) const {
  field = -1;
  // Entry 1 is row 0 and A[0]; an n outside 1..MaxA returns false with field left at -1.
  if (n < 1 || n > MaxA()) return false;
  field = A[std::size_t(n - 1)];
  return CLB->item(n - 1)->checkState() == Qt::Checked;
}

}  // namespace qv
