// Quorvantil: a catalogue browser for product tables kept in workbooks.
#include "app/platform/Application.h"
#include "app/platform/QtPlatform.h"
#include "app/ui/AppWindows.h"
#include "app/ui/Main.h"

int main(int argc, char** argv) {
  qv::TQvApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quorvantil"));
  QApplication::setApplicationDisplayName(QStringLiteral("Quorvantil"));
  QApplication::setOrganizationName(QStringLiteral("Kemvo"));
  qv::TQtPlatform platform;
  const std::unique_ptr<qv::TfrmMain> frmMain = qv::CreateApplicationWindows(platform.Services());
  frmMain->show();
  return QApplication::exec();
}
