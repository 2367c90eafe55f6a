/*
 * A dialog with two editable combo boxes holding the lower and upper bound, plus accept and cancel
 * buttons. SetValues fills both lists and the starting bounds before the dialog opens. Each
 * showing focuses the lower bound, and after acceptance RangeText joins the two typed texts.
 */
#include "app/ui/Range.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qv {

TfrmRange::TfrmRange(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmRange"));
  setWindowTitle(QStringLiteral("Impostazione del range di ricerca"));
  auto* grid = new QGridLayout(this);
  LabelDa = new QLabel(QStringLiteral("Da"), this);
  LabelA = new QLabel(QStringLiteral("A"), this);
  LabelDa->setTextFormat(Qt::PlainText);
  LabelA->setTextFormat(Qt::PlainText);
  ComboDa = new QComboBox(this);
  ComboA = new QComboBox(this);
  for (QComboBox* c : {ComboDa, ComboA}) {
    c->setEditable(true);
    c->setCompleter(nullptr);  // a typed bound stays as typed
    c->setMinimumWidth(160);
    // Typed text is never added to the list, so the list keeps only the field's values.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMaxVisibleItems(30);
  }
  grid->addWidget(LabelDa, 0, 0);
  grid->addWidget(ComboDa, 1, 0);
  grid->addWidget(LabelA, 0, 1);
  grid->addWidget(ComboA, 1, 1);
  auto* buttons = new QHBoxLayout;
  BtnImposta = new QPushButton(QStringLiteral("Imposta"), this);
  BtnUscita = new QPushButton(QStringLiteral("Uscita"), this);
  BtnImposta->setDefault(true);
  buttons->addStretch(1);
  buttons->addWidget(BtnImposta);
  buttons->addWidget(BtnUscita);
  // The button row spans both columns under the combos.
  grid->addLayout(buttons, 2, 0, 1, 2);
  connect(BtnImposta, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnUscita, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmRange::SetValues(const TRangeChoice& choice) {
  QStringList items;
  // The items are copied into a QStringList for addItems.
  for (const QString& s : choice.Items) items.append(s);
  for (QComboBox* c : {ComboDa, ComboA}) {
    c->clear();
    c->addItems(items);
  }
  // Set after addItems, which makes the first item current on an empty combo and would otherwise
  // replace the bound.
  ComboDa->setEditText(choice.From);
  ComboA->setEditText(choice.To);
  // The captions show the starting bounds, e.g. "Da 10" and "a 20".
  LabelDa->setText(QStringLiteral("Da ") + choice.From);
  LabelA->setText(QStringLiteral("a ") + choice.To);
}

void TfrmRange::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Every opening starts in "Da", its bound selected: typed digits replace it, whichever
  // control had the focus when the dialog closed before.
  ComboDa->setFocus(Qt::OtherFocusReason);
  ComboDa->lineEdit()->selectAll();
}

// Uses the edit text as typed, e.g. "10" and "20" give "10<>20".
QString TfrmRange::RangeText() const { return ComboDa->currentText() + QStringLiteral("<>") + ComboA->currentText(); }

}  // namespace qv
