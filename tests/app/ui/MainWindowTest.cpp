/*
 * Checks the main window built by CreateApplicationWindows over TFakePlatform, with each test
 * working in its own emptied folder under the build tree. The fake folders point into that folder,
 * and the window writes and reads its default configuration there at start-up. A test plays the
 * user through menu actions, buttons and public methods. It queues the user's choices ahead in
 * Fake.Dialogs.NextOpen/NextSave and in Fake.Msg.Answers, then checks the widgets, Main's values,
 * the status bar, the log, the files written and the boxes recorded in Fake.Msg.Shown.
 */
#include "FakePlatform.h"

#include "app/core/Config.h"
#include "app/core/Folders.h"
#include "app/ui/AppWindows.h"
#include "app/ui/Main.h"
#include "app/ui/RadioGroup.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace qv::test {
namespace {

// Removes whatever an earlier run left and makes the folder again, so every test starts empty.
// QV_BINARY_DIR is joined to the literal at compile time.
QString TestDir(const char* name) {
  const QString dir = QStringLiteral(QV_BINARY_DIR "/test-output/app-ui/") + QString::fromUtf8(name);
  QDir(dir).removeRecursively();
  QDir().mkpath(dir);
  return dir;
}

// A file that cannot be opened gives an empty array, the same as an empty file. The tests
// therefore assert non-empty before comparing bytes.
QByteArray ReadAll(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Window is declared after Fake, so it is destroyed first and never outlives the fakes it was
// built on.
class MainWindowTest : public ::testing::Test {
 protected:
  // The fake folders must be set before the window is created, because creation already resolves
  // the settings folder and loads or writes the default file. Tests that need other folders skip
  // Start and do these steps themselves.
  void Start(const char* name) {
    Dir = TestDir(name);
    Fake.Folders.Roaming = Dir + QStringLiteral("/config");
    Fake.Folders.Home = Dir + QStringLiteral("/home");
    Fake.Folders.Program = Dir + QStringLiteral("/program");
    Window = CreateApplicationWindows(Fake.Services());
  }
  QString Dir;
  TFakePlatform Fake;
  std::unique_ptr<TfrmMain> Window;
};

TEST_F(MainWindowTest, StartsWithDefaultsAndSearchDisabled) {
  Start("startup");
  TfrmMain& w = *Window;
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Quorvantil 32 bit - Zelkrona - v2.0.0"));
  // The settings folder is the roaming folder plus "Kemvo/Quorvantil2"; the default file lies in
  // its "cfg32" subfolder.
  EXPECT_EQ(w.RoamingDir, Dir + QStringLiteral("/config/Kemvo/Quorvantil2"));
  EXPECT_EQ(w.Main.MediaDir, Dir + QStringLiteral("/program/data/"));

  // The default file was written and read back.
  const QByteArray bytes = ReadAll(Dir + QStringLiteral("/config/Kemvo/Quorvantil2/cfg32/Quorvantil.cfg"));
  // No default file existed, so the one written holds exactly the built-in lines; counting CRLF
  // pairs also pins the number of lines at 170.
  EXPECT_EQ(bytes, ConfigBytes(DefaultConfigLines()));
  EXPECT_EQ(bytes.count("\r\n"), 170);
  EXPECT_EQ(w.FilenameEdit1->text(), QStringLiteral("Example.xlsx"));
  EXPECT_EQ(w.FilenameEdit2->text(), QStringLiteral("Config.xlsx"));
  EXPECT_EQ(w.rgTipoInterfaccia->ItemIndex(), 0);
  EXPECT_TRUE(w.Main.TabletAspect);
  EXPECT_EQ(w.Main.DisplayMode, 1);
  EXPECT_EQ(w.Main.DataSheetMode, 1);
  EXPECT_EQ(w.EditXGapAffiancata->text(), QStringLiteral("5"));
  // Side-by-side is the default display mode, so its layout is in use.
  EXPECT_EQ(w.Main.xGap, 5);
  EXPECT_EQ(w.Main.yStep, 25);
  EXPECT_EQ(w.Main.ItemWidth, 200);

  // Every search and view control stays disabled until a table is read; sbLoad is the one way
  // forward.
  for (QWidget* c : std::initializer_list<QWidget*>{
           w.sbConfronto, w.sbReload, w.sbFoto, w.MainPanel, w.SG, w.LabelCodice, w.EditCodice, w.RB1I, w.RB1C,
           w.sbCercaCodice, w.LabelCodiceOriginale, w.EditProduttore, w.RB2I, w.RB2C, w.sbCercaProduttore})
    EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
  EXPECT_TRUE(w.sbLoad->isEnabled());
  EXPECT_TRUE(w.RB1I->isChecked());
  EXPECT_TRUE(w.RB2I->isChecked());
  EXPECT_TRUE(w.MainPanel->isHidden());
  EXPECT_TRUE(w.btnSblocca->isHidden());
  EXPECT_EQ(w.LabelWait->text(), QStringLiteral("Elaborazione in corso..."));
  // Panel 0 carries the configuration's status once it was loaded.
  EXPECT_EQ(w.StatusText(0), QStringLiteral("La configurazione è stata caricata."));
  EXPECT_EQ(w.StatusText(1), QStringLiteral("Articoli selezionati: -"));
  EXPECT_TRUE(Fake.Msg.Shown.isEmpty());
  ASSERT_NE(w.frmRange, nullptr);
  ASSERT_NE(w.frmSplash, nullptr);

  // The arguments are the total and the selected count, written to panels 0 and 1 and replacing
  // the configuration message.
  w.AggiornaStatusBar(36, 12);
  EXPECT_EQ(w.StatusText(0), QStringLiteral("Articoli totali: 36"));
  EXPECT_EQ(w.StatusText(1), QStringLiteral("Articoli selezionati: 12"));
}

TEST_F(MainWindowTest, NamedConfigurationsLoadAndSaveToTheSameBytes) {
  Start("named");
  TfrmMain& w = *Window;
  const QString file = Dir + QStringLiteral("/mine.cfg");
  // Backslashes and an accented letter check that the name survives the file byte for byte.
  w.FilenameEdit1->setText(QStringLiteral("..\\dati\\Listino è.xls"));
  w.rgVisualizzazione->SetItemIndex(1);
  w.EditNumeroColonne->setText(QStringLiteral("4"));
  w.EditYStepSovrapposta->setText(QStringLiteral("40"));
  Fake.Dialogs.NextSave = file;
  w.mnuSalvaConfigurazioneConNome->trigger();
  // The target does not exist yet, so the overwrite question is not asked.
  EXPECT_TRUE(Fake.Msg.Shown.isEmpty());  // a new file is saved without a question
  EXPECT_EQ(Fake.Dialogs.LastOptions.Title, QStringLiteral("Salvataggio configurazioni"));
  EXPECT_EQ(Fake.Dialogs.LastOptions.Filter, QStringLiteral("Configurazioni|*.cfg"));
  EXPECT_EQ(w.StatusText(0), QStringLiteral("La configurazione è stata salvata."));
  const QByteArray saved = ReadAll(file);
  ASSERT_FALSE(saved.isEmpty());

  // Back to the defaults, then load the named file: the panel follows it.
  w.mnuCaricaDefault->trigger();
  EXPECT_EQ(w.FilenameEdit1->text(), QStringLiteral("Example.xlsx"));
  Fake.Dialogs.NextOpen = file;
  w.mnuCaricaConfigurazioneConNome->trigger();
  EXPECT_EQ(Fake.Dialogs.LastOptions.Title, QStringLiteral("Caricamento configurazioni"));
  EXPECT_EQ(Fake.Dialogs.LastOptions.FileName, QStringLiteral("converter"));
  EXPECT_EQ(w.FilenameEdit1->text(), QStringLiteral("..\\dati\\Listino è.xls"));
  // Item index 1 of rgVisualizzazione is stored as DisplayMode 2.
  EXPECT_EQ(w.rgVisualizzazione->ItemIndex(), 1);
  EXPECT_EQ(w.Main.DisplayMode, 2);
  EXPECT_EQ(w.Main.NumColumn, 4);
  EXPECT_EQ(w.Main.yStepSovrapposto, 40);
  // The layout in use was copied at start-up and stays until the next start.
  EXPECT_EQ(w.Main.yStep, 25);

  // Saving it again over itself (after saying yes) gives the same bytes.
  Fake.Dialogs.NextSave = file;
  // The file now exists, so saving asks first; Yes is queued for that question.
  Fake.Msg.Answers = {TMsgResult::Yes};
  w.mnuSalvaConfigurazioneConNome->trigger();
  // Equal bytes after a load and a save show that nothing is lost or reordered in the round trip.
  EXPECT_EQ(ReadAll(file), saved);

  // A cancelled dialog changes nothing.
  Fake.Dialogs.NextOpen.reset();
  w.FilenameEdit1->setText(QStringLiteral("altro.xlsx"));
  w.mnuCaricaConfigurazioneConNome->trigger();
  EXPECT_EQ(w.FilenameEdit1->text(), QStringLiteral("altro.xlsx"));
}

// An existing target file is replaced only after the question; a No answer leaves its old
// contents.
TEST_F(MainWindowTest, OverwritingANamedFileAsksFirst) {
  Start("overwrite");
  TfrmMain& w = *Window;
  const QString file = Dir + QStringLiteral("/old.cfg");
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old\r\n");
  }
  w.FilenameEdit1->setText(QStringLiteral("nuovo.xlsx"));
  Fake.Dialogs.NextSave = file;
  Fake.Msg.Answers = {TMsgResult::No};
  w.mnuSalvaConfigurazioneConNome->trigger();
  ASSERT_EQ(Fake.Msg.Shown.size(), 1);
  EXPECT_EQ(Fake.Msg.Shown[0],
            QStringLiteral("Q:Attenzione: Il file [old.cfg] è già esistente.\n\r\n\rLo sostituisco?"));
  EXPECT_EQ(ReadAll(file), QByteArray("old\r\n"));

  // Any answer but No saves.
  for (const TMsgResult answer : {TMsgResult::Yes, TMsgResult::Closed}) {
    // The file is recreated empty on each pass, so the question is asked again and the start check
    // proves a fresh write.
    QFile::remove(file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    Fake.Msg.Answers = {answer};
    w.mnuSalvaConfigurazioneConNome->trigger();
    // The first saved line is FilenameEdit1's text.
    EXPECT_TRUE(ReadAll(file).startsWith("nuovo.xlsx\r\n"));
  }
}

TEST_F(MainWindowTest, RestoringLayoutDefaultsAsksAndTouchesOnlyItsGroup) {
  Start("restore");
  TfrmMain& w = *Window;
  w.EditXGapSovrapposta->setText(QStringLiteral("99"));
  w.EditXGapAffiancata->setText(QStringLiteral("98"));
  Fake.Msg.Answers = {TMsgResult::No};
  w.btnRipristinaSovrapposta->click();
  // Answering No leaves the edited value in place.
  EXPECT_EQ(Fake.Msg.Shown.value(0), QStringLiteral("Q:Attenzione: Procedo con il ripristino dei valori di default?"));
  EXPECT_EQ(w.EditXGapSovrapposta->text(), QStringLiteral("99"));
  // With Answers empty the fake answers Yes, so the group is reset to 10 while the other group's
  // 98 stays.
  w.btnRipristinaSovrapposta->click();  // no answer queued: Yes
  EXPECT_EQ(w.EditXGapSovrapposta->text(), QStringLiteral("10"));
  EXPECT_EQ(w.EditXGapAffiancata->text(), QStringLiteral("98"));
  // The restore only rewrites the edits; Main keeps its values until the configuration is saved
  // and loaded.
  EXPECT_EQ(w.Main.xGapSovrapposto, 10);  // values change only through save and load
  w.btnRipristinaAffiancata->click();
  EXPECT_EQ(w.EditXGapAffiancata->text(), QStringLiteral("5"));
}

// With no roaming folder given, the settings go under the home folder's ".config", and one log
// line says so.
TEST_F(MainWindowTest, WithoutASettingsFolderTheHomeConfigIsUsed) {
  Dir = TestDir("nosettings");
  Fake.Folders.Roaming.clear();
  Fake.Folders.Home = Dir + QStringLiteral("/home");
  Fake.Folders.Program = Dir + QStringLiteral("/program");
  Window = CreateApplicationWindows(Fake.Services());
  EXPECT_EQ(Window->RoamingDir, Dir + QStringLiteral("/home/.config/Kemvo/Quorvantil2"));
  EXPECT_TRUE(QFileInfo::exists(Dir + QStringLiteral("/home/.config/Kemvo/Quorvantil2/cfg32/Quorvantil.cfg")));
  ASSERT_EQ(Window->Memo->count(), 1);
  EXPECT_TRUE(Window->Memo->item(0)->text().endsWith(QStringLiteral(" > Cartella delle impostazioni non trovata: uso ") +
                                                     Dir + QStringLiteral("/home/.config")));
}

// A plain file named where the roaming folder should be makes both folder creations fail: first
// the settings folder, then its "cfg32" subfolder. Start-up still finishes, with the window
// enabled.
TEST_F(MainWindowTest, FoldersThatCannotBeMadeAreReportedAndStartUpGoesOnWithTheValuesInUse) {
  Dir = TestDir("nofolder");
  {
    QFile blocker(Dir + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  }
  // Home is left empty here; Program is the test folder itself.
  Fake.Folders.Roaming = Dir + QStringLiteral("/file");  // a file where a folder should go
  Fake.Folders.Program = Dir;
  Window = CreateApplicationWindows(Fake.Services());
  const QString roaming = Dir + QStringLiteral("/file/Kemvo/Quorvantil2");
  ASSERT_GE(Fake.Msg.Shown.size(), 2);
  EXPECT_EQ(Fake.Msg.Shown[0], QStringLiteral("E:Errore di sistema: Impossibile creare la cartella [") + roaming + u']');
  EXPECT_EQ(Fake.Msg.Shown[1],
            QStringLiteral("E:Errore di sistema: Impossibile creare la cartella [") + roaming + QStringLiteral("/cfg32]"));
  EXPECT_EQ(Window->StatusText(0), QStringLiteral("Problemi nel caricamento della configurazione."));
  EXPECT_TRUE(Window->isEnabled());
  // The panel shows the built-in defaults, which the program runs on.
  TConfigPanel expected;
  TMainValues values;
  ASSERT_TRUE(ApplyConfigLines(DefaultConfigLines(), expected, values));
  const TConfigPanel shown = Window->ConfigPanelValues();
  EXPECT_EQ(shown.FilenameEdit1, QStringLiteral("Example.xlsx"));
  EXPECT_EQ(shown.FilenameEdit2, QStringLiteral("Config.xlsx"));
  EXPECT_EQ(shown.rgTipoInterfaccia, 0);
  EXPECT_EQ(shown.EditLarghezza, QStringLiteral("28"));
  EXPECT_EQ(shown.EditNumeroColonne, QStringLiteral("3"));
  EXPECT_EQ(SaveConfigLines(shown), SaveConfigLines(expected));
  EXPECT_EQ(Window->Main.NumColumn, 3);
  EXPECT_TRUE(Window->Main.TabletAspect);
}

// The default file has a non-numeric column count at index 39 and a changed value at index 50.
// Loading reports a problem, keeps what came before the bad line (the file name at index 0, and
// the bad text itself in its edit), and applies nothing after it.
TEST_F(MainWindowTest, AMalformedDefaultFileKeepsWhatLoadedBeforeTheBadLine) {
  Dir = TestDir("malformed");
  Fake.Folders.Roaming = Dir + QStringLiteral("/config");
  Fake.Folders.Program = Dir;
  QStringList lines = DefaultConfigLines();
  lines[0] = QStringLiteral("mio.xlsx");
  lines[39] = QStringLiteral("tre");
  lines[50] = QStringLiteral("77");
  // The folders are made first so that the file is written where start-up looks for it.
  QDir().mkpath(Dir + QStringLiteral("/config/Kemvo/Quorvantil2/cfg32"));
  QString error;
  ASSERT_TRUE(WriteConfigFile(Dir + QStringLiteral("/config/Kemvo/Quorvantil2/cfg32/Quorvantil.cfg"), lines, error));
  Window = CreateApplicationWindows(Fake.Services());
  EXPECT_EQ(Window->StatusText(0), QStringLiteral("Problemi nel caricamento della configurazione."));
  EXPECT_EQ(Window->FilenameEdit1->text(), QStringLiteral("mio.xlsx"));
  EXPECT_EQ(Window->EditNumeroColonne->text(), QStringLiteral("tre"));
  // 10 is the default xStartSovrapposto: the 77 written at index 50 was never applied.
  EXPECT_EQ(Window->Main.xStartSovrapposto, 10);  // line 51 was not reached
}

TEST_F(MainWindowTest, LogLinesAndStatus) {
  Start("log");
  TfrmMain& w = *Window;
  w.Memo->clear();
  // Start-up already wrote to the log, so it is cleared to count only these lines.
  w.MessaggioEnd(QStringLiteral("fine"));  // nothing to finish: a line of its own
  ASSERT_EQ(w.Memo->count(), 1);
  EXPECT_TRUE(w.Memo->item(0)->text().endsWith(QStringLiteral(" > fine")));
  // The start text goes to the status bar with " in corso..." added. The next MessaggioEnd joins
  // its text to the start text, both in one log line and in the status.
  w.MessaggioStart(QStringLiteral("Lettura file: a"));
  EXPECT_EQ(w.StatusText(0), QStringLiteral("Lettura file: a in corso..."));
  w.MessaggioEnd(QStringLiteral("terminata. Letti nr. 3 record"));
  ASSERT_EQ(w.Memo->count(), 2);
  const QString line = w.Memo->item(1)->text();
  EXPECT_TRUE(line.endsWith(QStringLiteral(" > Lettura file: a terminata. Letti nr. 3 record"))) << line.toStdString();
  // The log's current row follows each new line.
  EXPECT_EQ(w.Memo->currentRow(), 1);
  EXPECT_EQ(w.StatusText(0), QStringLiteral("Lettura file: a terminata. Letti nr. 3 record"));
  w.Messaggio(QStringLiteral("ciao"));
  EXPECT_EQ(w.Memo->currentRow(), 2);
}

TEST_F(MainWindowTest, PanelToggleBrowseAndView) {
  Start("panel");
  TfrmMain& w = *Window;
  // The configuration panel starts shown, and mnuConfig's check mark follows its visibility both
  // ways.
  EXPECT_FALSE(w.PanelDirectory->isHidden());
  EXPECT_TRUE(w.mnuConfig->isChecked());
  w.mnuConfig->trigger();
  EXPECT_TRUE(w.PanelDirectory->isHidden());
  EXPECT_FALSE(w.mnuConfig->isChecked());
  w.mnuConfig->trigger();
  w.btnChiudiVisualizzazione->click();
  EXPECT_TRUE(w.PanelDirectory->isHidden());
  EXPECT_FALSE(w.mnuConfig->isChecked());

  // "Sfoglia": the full path goes into the edit; cancel changes nothing.
  Fake.Dialogs.NextOpen = QStringLiteral("/dati/listino.xlsx");
  // Button1 puts the chosen full path into FilenameEdit1.
  w.Button1->click();
  EXPECT_EQ(w.FilenameEdit1->text(), QStringLiteral("/dati/listino.xlsx"));
  EXPECT_EQ(Fake.Dialogs.LastOptions.Title, QStringLiteral("File database"));
  EXPECT_EQ(Fake.Dialogs.LastOptions.Filter, QStringLiteral("File ASCII|*.txt|File Excel|*.xls|File Excel|*.xlsx"));
  Fake.Dialogs.NextOpen.reset();
  // The dialog is cancelled, so FilenameEdit2 keeps its name.
  w.Button2->click();
  EXPECT_EQ(w.FilenameEdit2->text(), QStringLiteral("Config.xlsx"));
  EXPECT_EQ(Fake.Dialogs.LastOptions.Title, QStringLiteral("Regole"));
  QString folder = QStringLiteral("/start");
  Fake.Dialogs.NextOpen = QStringLiteral("/a/b/regole.xlsx");
  // Called with true, SelectFile stores only the chosen file's name in the edit and updates the
  // folder argument to that file's folder.
  EXPECT_TRUE(w.SelectFile(w.FilenameEdit2, folder, true, QStringLiteral("t"), QStringLiteral("f|*.f"), QStringLiteral("f")));
  EXPECT_EQ(Fake.Dialogs.LastOptions.InitialDir, QStringLiteral("/start"));
  EXPECT_EQ(w.FilenameEdit2->text(), QStringLiteral("regole.xlsx"));
  EXPECT_EQ(folder, QStringLiteral("/a/b"));

  // "Sfoglia" opens in the folder of the edit's name: where a relative name is found next
  // to the program, the program's folder when the name's folder does not exist.
  QDir().mkpath(Fake.Folders.Program + QStringLiteral("/listini"));
  // The QFile is a temporary: it is closed when the statement ends, leaving an empty file.
  QFile(Fake.Folders.Program + QStringLiteral("/listini/a.xlsx")).open(QIODevice::WriteOnly);
  Fake.Dialogs.NextOpen.reset();
  // Names that resolve to an existing folder give that folder in absolute form; otherwise the
  // dialog starts in Fake.Folders.Program as given.
  const QString program = QFileInfo(Fake.Folders.Program).absoluteFilePath();
  const std::vector<std::pair<QString, QString>> folders = {
      {QStringLiteral("listini/a.xlsx"), program + QStringLiteral("/listini")},
      {QStringLiteral("listini\\nuovo.xlsx"), program + QStringLiteral("/listini")},
      {QStringLiteral("manca/b.xlsx"), Fake.Folders.Program},
      {QString(), Fake.Folders.Program},
      {Fake.Folders.Program + QStringLiteral("/listini/c.xlsx"), program + QStringLiteral("/listini")}};
  // Cases, in order: a relative name found next to the program; a backslash path whose folder
  // exists though the file does not; a missing folder; an empty name; an absolute path. Each time
  // the dialog is also offered the edit's text as its file name.
  for (const auto& [name, folder] : folders) {
    w.FilenameEdit1->setText(name);
    w.Button1->click();
    EXPECT_EQ(Fake.Dialogs.LastOptions.InitialDir, folder) << name.toStdString();
    EXPECT_EQ(Fake.Dialogs.LastOptions.FileName, name);
  }

  // "...": only an existing file is opened, found next to the program when relative.
  QDir().mkpath(Fake.Folders.Program);
  QFile table(Fake.Folders.Program + QStringLiteral("/t.xlsx"));
  ASSERT_TRUE(table.open(QIODevice::WriteOnly));
  table.close();
  w.FilenameEdit1->setText(QStringLiteral("t.xlsx"));
  w.FilenameEdit2->setText(QStringLiteral("manca.xlsx"));
  // Only t.xlsx exists, found next to the program, so exactly one document is opened; the missing
  // name opens nothing.
  w.ButtonView1->click();
  w.ViewButton2->click();
  EXPECT_EQ(Fake.Shell.Opened, QStringList{Fake.Folders.Program + QStringLiteral("/t.xlsx")});
}

// A baseline file is saved first. Each case then puts one non-integer into one numeric edit and
// saves. The file must stay byte for byte the same, with one error box naming the value and the
// field.
TEST_F(MainWindowTest, ASaveNeverWritesWhatLoadingWouldRefuse) {
  Start("refused-save");
  TfrmMain& w = *Window;
  const QString file = Dir + QStringLiteral("/buona.cfg");
  w.SalvaConfigurazione(file);
  const QByteArray good = ReadAll(file);
  ASSERT_FALSE(good.isEmpty());
  struct Case {
    QLineEdit* edit;
    const char* text;
    const char* field;
  };
  // An empty text and a decimal such as "1.5" are both refused as integers.
  const Case cases[] = {
      {w.EditNumeroColonne, "", "Numero colonne"},
      {w.EditLarghezza, "ventotto", "Larghezza Check"},
      {w.EditXGapSovrapposta, "", "Modalità sovrapposta - X gap"},
      {w.EditLarghezzaAffiancata, "1.5", "Modalità affiancata - Larghezza"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const QString before = c.edit->text();
    c.edit->setText(QString::fromUtf8(c.text));
    Fake.Msg.Shown.clear();
    w.SalvaConfigurazione(file);
    EXPECT_EQ(ReadAll(file), good);
    EXPECT_EQ(Fake.Msg.Shown, QStringList{QStringLiteral("E:Configurazione non salvata: il valore [") +
                                          QString::fromUtf8(c.text) + QStringLiteral("] di \"") +
                                          QString::fromUtf8(c.field) + QStringLiteral("\" non è un numero intero.")});
    EXPECT_EQ(w.StatusText(0), QStringLiteral("La configurazione non è stata salvata."));
    // The edit is restored so that each case has only one bad field.
    c.edit->setText(before);
  }
  // Values loading takes are saved: a negative number, a file name left empty.
  w.EditNumeroColonne->setText(QStringLiteral("-2"));
  w.FilenameEdit1->clear();
  Fake.Msg.Shown.clear();
  w.SalvaConfigurazione(file);
  EXPECT_TRUE(Fake.Msg.Shown.isEmpty());
  EXPECT_EQ(w.StatusText(0), QStringLiteral("La configurazione è stata salvata."));
  QStringList lines;
  ASSERT_TRUE(ReadConfigFile(file, lines));
  // Index 39 holds the column count and index 0 the first file name.
  EXPECT_EQ(lines[39], QStringLiteral("-2"));
  EXPECT_EQ(lines[0], QString());
}

}  // namespace
}  // namespace qv::test
