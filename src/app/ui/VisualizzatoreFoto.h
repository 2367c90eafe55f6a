// The picture viewer: one product picture in a window of its own, with the
// product's two title fields and a third value.
#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QToolButton;

namespace qv {

class TfrmVisualizzatoreFoto : public QWidget {
  Q_OBJECT
 public:
  // A top-level window of its own, freed when closed.
  TfrmVisualizzatoreFoto();

  QLabel* Image = nullptr;
  QFrame* PanelBottom = nullptr;  // 41 high
  QLabel* Label1 = nullptr;  // name of the first title field
  QLabel* Label2 = nullptr;  // its value (bold)
  QLabel* Label3 = nullptr;  // name of the second title field
  QLabel* Label4 = nullptr;  // its value (bold)
  QLabel* Label5 = nullptr;  // the third value (red, bold, top left)
  QToolButton* sbExit = nullptr;  // "Chiudi"

  // Shows the picture (or the placeholder when it cannot be read) and the texts.
  void Show(const QImage& picture, const QString& name1, const QString& value1, const QString& name2,
            const QString& value2, const QString& third);

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

}  // namespace qv
