/*
 * Keeps exceptions thrown while an event is delivered inside the event loop, showing each in a
 * plain-text critical box. It also picks which translation of Qt's own texts to install.
 */
#include "app/platform/Application.h"

#include "xlr/core/XlrMessages.h"

#include <QMessageBox>

#include <exception>

namespace qv {

namespace {

void ShowEscapedError(const QString& text) {
  QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), text, QMessageBox::Ok,
                  QApplication::activeWindow());
  // Plain text, so that a message holding markup-like characters shows them as written.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace

TQvApplication::TQvApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TQvApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const xlr::EXlrException& e) {
    ShowEscapedError(QString::fromStdU16String(e.Message()));
  } catch (const std::exception& e) {
    ShowEscapedError(QString::fromUtf8(e.what()));
  } catch (...) {
    ShowEscapedError(QStringLiteral("Errore sconosciuto."));
  }
  // Reached only after a caught exception: the event counts as not handled and the loop goes on.
  return false;
}

std::unique_ptr<QTranslator> LoadQtTranslation(const QLocale& locale, const QString& folder) {
  auto t = std::make_unique<QTranslator>();
  const QString catalogue = QStringLiteral("qtbase");
  // English is the language Qt is written in, not a translation of it.
  const bool english = locale.language() == QLocale::English || locale.language() == QLocale::C;
  // Tries the files for the locale's languages, named with the catalogue, "_" and the language.
  if (!english && t->load(locale, catalogue, QStringLiteral("_"), folder)) return t;
  // English, or a locale Qt has no file for, falls back to the Italian file in the same folder.
  if (t->load(catalogue + QStringLiteral("_it"), folder)) return t;
  return nullptr;
}

}  // namespace qv
