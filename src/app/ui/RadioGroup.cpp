/*
 * Each item becomes a radio button whose id in the button group is its position, so checkedId
 * doubles as the item index and idClicked is passed on as Clicked(index).
 */
#include "app/ui/RadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qv {

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), Group(new QButtonGroup(this)) {
  auto* layout = new QVBoxLayout(this);
  for (int i = 0; i < items.size(); ++i) {
    auto* b = new QRadioButton(items[i], this);
    Group->addButton(b, i);
    layout->addWidget(b);
    Buttons.push_back(b);
  }
  layout->addStretch();
  connect(Group, &QButtonGroup::idClicked, this, &TRadioGroup::Clicked);
}

int TRadioGroup::ItemIndex() const { return Group->checkedId(); }

void TRadioGroup::SetItemIndex(int index) {
  // E.g. with 3 items, 5 gives 2 and -7 gives -1; with no items every value gives -1.
  index = std::clamp(index, -1, Count() - 1);
  if (index < 0) {
    // An exclusive group cannot uncheck its last button.
    Group->setExclusive(false);
    for (auto* b : Buttons) b->setChecked(false);
    Group->setExclusive(true);
  } else {
    Buttons[static_cast<size_t>(index)]->setChecked(true);
  }
}

}  // namespace qv
