/*
 * Implements the desktop services on Qt widgets and the environment. Message boxes are modal over
 * the active window, with plain text and normalised line breaks. Folders follow the XDG
 * configuration rules and the password database. File dialogs take pipe-separated filter pairs,
 * and files or addresses open with the desktop's handler.
 */
#include "app/platform/QtPlatform.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

#include "app/core/StrFun.h"

#include <pwd.h>
#include <unistd.h>

namespace qv {

namespace {

QMessageBox::StandardButton ShowBox(QMessageBox::Icon icon, const QString& caption, const QString& text,
                                    QMessageBox::StandardButtons buttons) {
  // Line breaks are normalised before the box sees the text.
  QMessageBox box(icon, caption, PlainLineBreaks(text), buttons, QApplication::activeWindow());
  box.setTextFormat(Qt::PlainText);
  // The value from exec is the standard button that was clicked.
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

QString EnvText(const char* name) { return QString::fromLocal8Bit(qgetenv(name)); }

}  // namespace

QString PlainLineBreaks(const QString& text) {
  QString s = text;
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
  // The pairs are replaced first, so each pair yields one break; any lone CR left becomes LF, as
  // in "a\rb" to "a\nb".
  s.replace(u'\r', u'\n');
  return s;
}

void TQtMessageBoxes::Error(const QString& text) {
  ShowBox(QMessageBox::Critical, QStringLiteral("Errore"), text, QMessageBox::Ok);
}

void TQtMessageBoxes::Information(const QString& text) {
  ShowBox(QMessageBox::Information, QStringLiteral("Informazione"), text, QMessageBox::Ok);
}

TMsgResult TQtMessageBoxes::Question(const QString& text) {
  switch (ShowBox(QMessageBox::Question, QStringLiteral("Conferma"), text, QMessageBox::Yes | QMessageBox::No)) {
    case QMessageBox::Yes: return TMsgResult::Yes;
    case QMessageBox::No: return TMsgResult::No;
    // Any result other than Yes or No maps to Closed.
    default: return TMsgResult::Closed;
  }
}

QString TQtFolders::RoamingAppData() {
  // XDG: a relative XDG_CONFIG_HOME is to be ignored.
  const QString xdg = EnvText("XDG_CONFIG_HOME");
  if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return xdg;
  const QString home = EnvText("HOME");
  // Without a usable XDG_CONFIG_HOME, the folder is .config under HOME; with neither, the result
  // is empty.
  if (!home.isEmpty()) return home + QStringLiteral("/.config");
  return {};
}

QString TQtFolders::HomeFolder() {
  // The password database entry for the real user comes before Qt's home path, which is used only
  // without one.
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr)
    return QString::fromLocal8Bit(pw->pw_dir);
  return QDir::homePath();
}

QString TQtFolders::ProgramFolder() { return QCoreApplication::applicationDirPath(); }

QString QtFilterFromPairs(const QString& filter) {
  const QStringList parts = filter.split(u'|');
  QStringList out;
  // Parts are taken two at a time, so a trailing unpaired part is dropped: "A|*.a|B" gives "A
  // (*.a)".
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) out.append(parts[i] + QStringLiteral(" (") + parts[i + 1] + u')');
  return out.join(QStringLiteral(";;"));
}

namespace {

QString DefaultSuffix(const QString& ext) {
  QString s = ext;
  while (s.startsWith(u'*') || s.startsWith(u'.')) s.remove(0, 1);
  return s;
}

std::optional<QString> RunDialog(const TFileDialogOptions& o, QFileDialog::AcceptMode mode) {
  QFileDialog dialog(QApplication::activeWindow(), o.Title, o.InitialDir, QtFilterFromPairs(o.Filter));
  dialog.setAcceptMode(mode);
  // Opening needs an existing file; saving accepts any name.
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  // The dialog itself asks nothing about an existing file being replaced.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  dialog.setDefaultSuffix(DefaultSuffix(o.DefaultExt));
  // Within a given folder only the name is selected, so the dialog stays in that folder.
  if (!o.FileName.isEmpty()) dialog.selectFile(o.InitialDir.isEmpty() ? o.FileName : ExtractFileName(o.FileName));
  // Cancelling, or accepting with nothing selected, gives no value.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return QDir::toNativeSeparators(dialog.selectedFiles().first());
}

}  // namespace

std::optional<QString> TQtFileDialogs::OpenFile(const TFileDialogOptions& options) {
  return RunDialog(options, QFileDialog::AcceptOpen);
}

std::optional<QString> TQtFileDialogs::SaveFile(const TFileDialogOptions& options) {
  return RunDialog(options, QFileDialog::AcceptSave);
}

bool TQtShell::OpenDocument(const QString& pathOrUrl) {
  // An existing path becomes an absolute file URL; anything else is parsed the way a typed address
  // would be.
  const QUrl url = QFileInfo::exists(pathOrUrl) ? QUrl::fromLocalFile(QFileInfo(pathOrUrl).absoluteFilePath())
                                                : QUrl::fromUserInput(pathOrUrl);
  // False when the desktop could not open the URL.
  return QDesktopServices::openUrl(url);
}

}  // namespace qv
