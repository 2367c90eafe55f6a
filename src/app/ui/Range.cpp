#include "app/ui/Range.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace qv {

TfrmRange::TfrmRange(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmRange"));
  setWindowTitle(QStringLiteral("Impostazione del range di ricerca"));
  auto* grid = new QGridLayout(this);
  LabelDa = new QLabel(QStringLiteral("Da"), this);
  LabelA = new QLabel(QStringLiteral("A"), this);
  ComboDa = new QComboBox(this);
  ComboA = new QComboBox(this);
  for (QComboBox* c : {ComboDa, ComboA}) {
    c->setEditable(true);
    c->setMinimumWidth(160);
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
  grid->addLayout(buttons, 2, 0, 1, 2);
  connect(BtnImposta, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnUscita, &QPushButton::clicked, this, &QDialog::reject);
}

}  // namespace qv
