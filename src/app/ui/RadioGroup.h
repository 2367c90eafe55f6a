// A titled group of radio buttons with an item index, -1 meaning none.
#pragma once

#include <QGroupBox>
#include <QStringList>

#include <vector>

class QButtonGroup;
class QRadioButton;

namespace qv {

class TRadioGroup : public QGroupBox {
  Q_OBJECT
 public:
  TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr);
  int ItemIndex() const;
  // Kept within the items: below -1 gives -1, past the last gives the last.
  void SetItemIndex(int index);
  int Count() const { return static_cast<int>(Buttons.size()); }
  QRadioButton* Button(int i) const { return Buttons.at(static_cast<size_t>(i)); }

 signals:
  void Clicked(int index);

 private:
  QButtonGroup* Group;
  std::vector<QRadioButton*> Buttons;
};

}  // namespace qv
