#include "app/ui/Splash.h"

namespace qv {

TfrmSplash::TfrmSplash(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmSplash"));
  setWindowTitle(QString());
  setFixedSize(694, 551);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  setAutoFillBackground(true);
}

}  // namespace qv
