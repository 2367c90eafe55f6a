// Quorvantil: a catalogue browser for product tables kept in workbooks.
#include <QLibraryInfo>

#include "app/platform/Application.h"
#include "app/platform/QtPlatform.h"
#include "app/ui/AppWindows.h"
#include "app/ui/Main.h"
#include "programs/KeepFreedMemory.h"

int main(int argc, char** argv) {
  programs::KeepFreedMemory();
  qv::TQvApplication app(argc, argv);
  // No display name: Qt would append it to every caption.
  QApplication::setApplicationName(QStringLiteral("Quorvantil"));
  QApplication::setOrganizationName(QStringLiteral("Kemvo"));
  const std::unique_ptr<QTranslator> qtTexts =
      qv::LoadQtTranslation(QLocale::system(), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  if (qtTexts) QCoreApplication::installTranslator(qtTexts.get());
  qv::TQtPlatform platform;
  const std::unique_ptr<qv::TfrmMain> frmMain = qv::CreateApplicationWindows(platform.Services());
  frmMain->show();
  return QApplication::exec();
}
