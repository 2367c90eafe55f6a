// The application object: nothing thrown by an event handler escapes the event
// loop; it is shown in an error box captioned with the application's title and
// the loop goes on.
#pragma once

#include <QApplication>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace qv {

class IMessageBoxes;

class TQvApplication : public QApplication {
 public:
  TQvApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// Qt's own texts (message box buttons, file dialogs) from the translations in `folder`:
// in the locale's language where Qt has it, else in Italian, the language of the window.
// Null when neither can be loaded.
std::unique_ptr<QTranslator> LoadQtTranslation(const QLocale& locale, const QString& folder);

}  // namespace qv
