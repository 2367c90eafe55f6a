#include "app/ui/TabletInput.h"

#include "app/ui/Elide.h"
#include "app/ui/Main.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

TfrmTabletInput::TfrmTabletInput(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmTabletInput"));
  setWindowTitle(QString::fromUtf16(kMainCaption));
  auto* layout = new QVBoxLayout(this);
  Label1 = new QLabel(this);
  Label1->setTextFormat(Qt::PlainText);
  ListBox1 = new QListWidget(this);
  // Long values keep their start and end in "…", as in the value lists, the whole value in
  // the tooltip: the list's items and the box alike.
  ListBox1->setTextElideMode(Qt::ElideRight);
  Edit1 = new TElidedLineEdit(this);
  layout->addWidget(Label1);
  layout->addWidget(ListBox1, 1);
  layout->addWidget(Edit1);
  auto* buttons = new QHBoxLayout;
  btnOk = new QPushButton(QStringLiteral("Conferma"), this);
  btnUscita = new QPushButton(QStringLiteral("Uscita"), this);
  btnOk->setEnabled(false);
  btnOk->setDefault(true);  // Enter confirms once a value is chosen
  buttons->addStretch(1);
  buttons->addWidget(btnOk);
  buttons->addWidget(btnUscita);
  layout->addLayout(buttons);
  resize(420, 520);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnUscita, &QPushButton::clicked, this, &QDialog::reject);
  // A click, or the arrow keys, copy the value into the edit; a double click confirms it.
  const auto take = [this](const QListWidgetItem* item) {
    Edit1->setText(item->text());
    Edit1->setCursorPosition(0);  // once edited, too, the box starts at the value's start
    btnOk->setEnabled(true);
  };
  connect(ListBox1, &QListWidget::itemClicked, this, take);
  connect(ListBox1, &QListWidget::itemSelectionChanged, this, [this, take] {
    const QList<QListWidgetItem*> chosen = ListBox1->selectedItems();
    if (!chosen.isEmpty()) take(chosen.first());
  });
  connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this, take](const QListWidgetItem* item) {
    take(item);
    accept();
  });
}

void TfrmTabletInput::SetValues(const QString& title, const QStringList& items) {
  Label1->setText(title);
  ListBox1->clear();
  ListBox1->setUniformItemSizes(true);
  ListBox1->addItems(items);
  for (int i = 0; i < ListBox1->count(); ++i) ListBox1->item(i)->setToolTip(ListBox1->item(i)->text());
  Edit1->clear();
  btnOk->setEnabled(false);
}

void TfrmTabletInput::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  ListBox1->setFocus(Qt::OtherFocusReason);  // the arrow keys go through the values at once
}

}  // namespace qv
