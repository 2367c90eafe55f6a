// Loaded into the installed program with LD_PRELOAD, drives it as a user would, offscreen:
// "Lettura" on the configuration it starts with, "Salva la configurazione di default", then
// "Salva la configurazione con nome..." into the program's own folder, answering the file
// dialog and the message box that follow. Each step prints a line "drive: ..." on standard
// error; the program ends with exit status 0 when every step was seen through, 3 when one
// failed or did not finish within a minute.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

void Say(const QString& text) {
  std::fprintf(stderr, "drive: %s\n", text.toLocal8Bit().constData());
  std::fflush(stderr);
}

[[noreturn]] void Fail(const QString& text) {
  // The program's log says why, when it knows.
  for (QWidget* w : QApplication::allWidgets())
    if (auto* log = qobject_cast<QListWidget*>(w); log && log->objectName() == QStringLiteral("Memo"))
      for (int i = 0; i < log->count(); ++i) Say(QStringLiteral("log: ") + log->item(i)->text());
  Say(QStringLiteral("FAILED: ") + text);
  std::_Exit(3);
}

QMainWindow* MainWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* m = qobject_cast<QMainWindow*>(w); m && m->isVisible()) return m;
  return nullptr;
}

template <class T>
T* FindByText(QWidget* in, const QString& text) {
  for (T* c : in->findChildren<T*>())
    if (c->text() == text) return c;
  return nullptr;
}

QLabel* StatusLabel(QWidget* in, const QString& start) {
  for (QLabel* l : in->findChildren<QLabel*>())
    if (l->text().startsWith(start)) return l;
  return nullptr;
}

class TDriver : public QObject {
 public:
  TDriver() {
    connect(&Tick, &QTimer::timeout, this, [this] { Step(); });
    Tick.start(50);
    Start = std::chrono::steady_clock::now();
  }

 private:
  enum class TState { Start, Reading, SavingDefault, SavingInProgramFolder, Done };

  void Step() {
    if (std::chrono::steady_clock::now() - Start > std::chrono::minutes(1))
      Fail(QStringLiteral("not done within a minute, at step %1").arg(int(State)));
    QMainWindow* w = MainWindow();
    if (!w) return;
    // A message box out of turn (a file not found, a folder not made) ends the run with its text.
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        box && State != TState::SavingInProgramFolder)
      Fail(QStringLiteral("message: ") + box->text().replace(u'\n', u' '));
    switch (State) {
      case TState::Start: {
        QToolButton* load = FindByText<QToolButton>(w, QStringLiteral("Lettura"));
        if (!load || !load->isEnabled() || QApplication::activeModalWidget()) return;
        Say(QStringLiteral("program folder ") + QCoreApplication::applicationDirPath());
        Say(QStringLiteral("working folder ") + QDir::currentPath());
        State = TState::Reading;
        load->click();
        return;
      }
      case TState::Reading: {
        QToolButton* load = FindByText<QToolButton>(w, QStringLiteral("Lettura"));
        const QLabel* total = StatusLabel(w, QStringLiteral("Articoli totali: "));
        if (!load || !load->isEnabled() || !total) return;
        bool number = false;
        const int count = total->text().section(u' ', 2).toInt(&number);
        if (!number) return;  // "-" until a table is read
        if (count <= 0) Fail(QStringLiteral("read nothing: ") + total->text());
        Say(QStringLiteral("read %1 products").arg(count));
        QAction* save = FindByText<QAction>(w, QStringLiteral("Salva la configurazione di default"));
        if (!save) Fail(QStringLiteral("no action \"Salva la configurazione di default\""));
        State = TState::SavingDefault;
        save->trigger();
        return;
      }
      case TState::SavingDefault: {
        const QLabel* status = StatusLabel(w, QStringLiteral("La configurazione è stata salvata."));
        if (!status) Fail(QStringLiteral("the default configuration was not saved"));
        Say(QStringLiteral("saved the default configuration"));
        QAction* saveAs = FindByText<QAction>(w, QStringLiteral("Salva la configurazione con nome..."));
        if (!saveAs) Fail(QStringLiteral("no action \"Salva la configurazione con nome...\""));
        State = TState::SavingInProgramFolder;
        // The dialog and the message box each run their own loop, in which Tick goes on: not
        // from within Tick's own call, as a timer does not fire again inside its handler.
        QTimer::singleShot(0, this, [this, saveAs] {
          saveAs->trigger();
          State = TState::Done;
        });
        return;
      }
      case TState::SavingInProgramFolder: {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
          const QString file = QCoreApplication::applicationDirPath() + QStringLiteral("/mine.cfg");
          // The dialog takes the answer once it has read its folder, some ticks later.
          if (!AnsweredDialog) Say(QStringLiteral("saving as ") + file);
          AnsweredDialog = true;
          // selectFile leaves the name field alone while it has the focus, as it has once the
          // dialog is active: the name goes into the field itself.
          dialog->selectFile(file);
          if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setText(file);
          static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, through the public slot
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
          Say(QStringLiteral("message: ") + box->text().replace(u'\n', u' '));
          box->accept();
        }
        return;
      }
      case TState::Done:
        Tick.stop();
        Say(QStringLiteral("done"));
        QCoreApplication::exit(0);
        return;
    }
  }

  QTimer Tick;
  TState State = TState::Start;
  bool AnsweredDialog = false;
  std::chrono::steady_clock::time_point Start;
};

void StartDriver() { new TDriver(); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(StartDriver)
