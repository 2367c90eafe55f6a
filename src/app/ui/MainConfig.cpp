// The configuration panel and the configuration file.
#include "app/core/Folders.h"
#include "app/core/StrFun.h"
#include "app/core/catalogue/CatalogueText.h"
#include "app/ui/Main.h"
#include "app/ui/RadioGroup.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace qv {

namespace {

const QString kCfgFilter = QStringLiteral("Configurazioni|*.cfg");
const QString kTableFilter = QStringLiteral("File ASCII|*.txt|File Excel|*.xls|File Excel|*.xlsx");

}  // namespace

QString TfrmMain::DefaultConfigFile() const { return DefaultConfigFileFor(RoamingDir); }

std::array<QLineEdit*, 6> TfrmMain::SovrappostaEdits() const {
  return {EditXPartenzaSovrapposta, EditYPartenzaSovrapposta, EditXGapSovrapposta,
          EditYGapSovrapposta,      EditYStepSovrapposta,     EditLarghezzaSovrapposta};
}

std::array<QLineEdit*, 6> TfrmMain::AffiancataEdits() const {
  return {EditXPartenzaAffiancata, EditYPartenzaAffiancata, EditXGapAffiancata,
          EditYGapAffiancata,      EditYStepAffiancata,     EditLarghezzaAffiancata};
}

// Takes a snapshot of every field of the configuration panel, so that loading and saving work on a
// plain value and never on the widgets directly.
TConfigPanel TfrmMain::ConfigPanelValues() const {
  TConfigPanel p;
  p.FilenameEdit1 = FilenameEdit1->text();
  p.EditSheet1 = EditSheet1->text();
  p.FilenameEdit2 = FilenameEdit2->text();
  p.EditSheet2 = EditSheet2->text();
  p.rgTipoInterfaccia = rgTipoInterfaccia->ItemIndex();
  p.rgVisualizzazione = rgVisualizzazione->ItemIndex();
  p.rgSchedaTecnica = rgSchedaTecnica->ItemIndex();
  p.EditLarghezza = EditLarghezza->text();
  p.EditNumeroColonne = EditNumeroColonne->text();
  const auto sovrapposta = SovrappostaEdits();
  const auto affiancata = AffiancataEdits();
  for (size_t i = 0; i < 6; ++i) {
    p.Sovrapposta[i] = sovrapposta[i]->text();
    p.Affiancata[i] = affiancata[i]->text();
  }
  return p;
}

void TfrmMain::SetConfigPanelValues(const TConfigPanel& p) {
  FilenameEdit1->setText(p.FilenameEdit1);
  EditSheet1->setText(p.EditSheet1);
  FilenameEdit2->setText(p.FilenameEdit2);
  EditSheet2->setText(p.EditSheet2);
  rgTipoInterfaccia->SetItemIndex(p.rgTipoInterfaccia);
  rgVisualizzazione->SetItemIndex(p.rgVisualizzazione);
  rgSchedaTecnica->SetItemIndex(p.rgSchedaTecnica);
  EditLarghezza->setText(p.EditLarghezza);
  EditNumeroColonne->setText(p.EditNumeroColonne);
  const auto sovrapposta = SovrappostaEdits();
  const auto affiancata = AffiancataEdits();
  for (size_t i = 0; i < 6; ++i) {
    sovrapposta[i]->setText(p.Sovrapposta[i]);
    affiancata[i]->setText(p.Affiancata[i]);
  }
}

// Puts the layout edits back to their defaults before writing the file, so they keep the defaults
// even when the write fails. The other panel fields are left as they are.
void TfrmMain::WriteDefault(const QString& fileName) {
  const auto sovrapposta = SovrappostaEdits();
  const auto affiancata = AffiancataEdits();
  for (size_t i = 0; i < 6; ++i) {
    sovrapposta[i]->setText(kSovrappostaDefaults[i]);
    affiancata[i]->setText(kAffiancataDefaults[i]);
  }
  QString error;
  if (!WriteConfigFile(fileName, DefaultConfigLines(), error)) {
    Platform.Msg.Error(QStringLiteral("Errore di sistema: Impossibile scrivere il file [") + fileName + QStringLiteral("]\n") + error);
    return;
  }
  SetStatusText(0, QString::fromUtf16(kStatusDefaultWritten));
}

// A missing file is first created with the defaults, which also resets the layout edits. Loading
// then goes on from the new file.
void TfrmMain::CaricaConfigurazione(const QString& fileName) {
  if (!QFileInfo::exists(fileName)) WriteDefault(fileName);
  QStringList lines;
  if (!ReadConfigFile(fileName, lines)) {
    SetStatusText(0, QString::fromUtf16(kStatusLoadFailed));
    return;
  }
  // The lines are applied over a copy of the panel's current values. The copy goes back to the
  // panel whether or not ApplyConfigLines succeeds, and only the status line tells the two cases
  // apart.
  TConfigPanel panel = ConfigPanelValues();
  const bool ok = ApplyConfigLines(lines, panel, Main);
  SetConfigPanelValues(panel);
  SetStatusText(0, QString::fromUtf16(ok ? kStatusLoaded : kStatusLoadFailed));
}

// The edit that a configuration line comes from, null for the lines of no edit.
QLineEdit* TfrmMain::ConfigLineEdit(int line) const {
  if (line == 39) return EditLarghezza;
  if (line == 40) return EditNumeroColonne;
  if (line >= 51 && line <= 56) return SovrappostaEdits()[std::size_t(line - 51)];
  if (line >= 61 && line <= 66) return AffiancataEdits()[std::size_t(line - 61)];
  return nullptr;
}

void TfrmMain::SalvaConfigurazione(const QString& fileName) {
  const TConfigPanel panel = ConfigPanelValues();
  // A value the loader would refuse is never written: the file would stop loading there.
  if (const int line = RefusedSaveLine(panel)) {
    QString field, value;
    if (QLineEdit* edit = ConfigLineEdit(line)) {
      // The field's name is the text of the label whose buddy is the edit. If several labels
      // match, the last one found wins.
      for (const QLabel* l : edit->parentWidget()->findChildren<QLabel*>())
        if (l->buddy() == edit) field = l->text();
      // Inside a group box the name is prefixed with the box's title, because the two layouts
      // share their label texts.
      if (const auto* box = qobject_cast<const QGroupBox*>(edit->parentWidget()))
        field = box->title() + QStringLiteral(" - ") + field;
      value = edit->text();
      // Focus goes to the refused edit so it can be corrected right after the message.
      edit->setFocus();
    }
    Platform.Msg.Error(QStringLiteral("Configurazione non salvata: il valore [") + value + QStringLiteral("] di \"") +
                       field + QStringLiteral("\" non è un numero intero."));
    SetStatusText(0, QStringLiteral("La configurazione non è stata salvata."));
    return;
  }
  QString error;
  if (!WriteConfigFile(fileName, SaveConfigLines(panel), error)) {
    Platform.Msg.Error(QStringLiteral("Errore di sistema: Impossibile scrivere il file [") + fileName + QStringLiteral("]\n") + error);
    return;
  }
  SetStatusText(0, QString::fromUtf16(kStatusSaved));
}

// Seeds the dialog with the folder and the edit's current text. On cancel it returns false and
// changes neither the edit nor folder. On a choice, folder becomes the chosen file's directory,
// and the edit takes the bare file name when nameOnly is set, else the whole path.
bool TfrmMain::SelectFile(QLineEdit* edit, QString& folder, bool nameOnly, const QString& title, const QString& filter,
                          const QString& defaultExt) {
  TFileDialogOptions o;
  o.Title = title;
  o.Filter = filter;
  o.DefaultExt = defaultExt;
  o.InitialDir = folder;
  o.FileName = edit->text();
  const std::optional<QString> chosen = Platform.Dialogs.OpenFile(o);
  if (!chosen) return false;
  edit->setText(nameOnly ? ExtractFileName(*chosen) : *chosen);
  folder = ExtractFileDir(*chosen);
  return true;
}

// Toggles the panel: ShowOnly gets true when the panel is hidden, false when it is shown.
void TfrmMain::mnuConfigClick() { ShowOnly(PanelDirectory, PanelDirectory->isHidden()); }

void TfrmMain::mnuCaricaDefaultClick() { CaricaConfigurazione(DefaultConfigFile()); }

void TfrmMain::mnuSalvaDefaultClick() { SalvaConfigurazione(DefaultConfigFile()); }

void TfrmMain::mnuCaricaConfigurazioneConNomeClick() {
  TFileDialogOptions o;
  o.Title = QStringLiteral("Caricamento configurazioni");
  o.Filter = kCfgFilter;
  o.DefaultExt = QStringLiteral(".cfg");
  o.FileName = QStringLiteral("converter");
  o.InitialDir = ConfigDirFor(RoamingDir);
  // A cancelled dialog loads nothing and leaves the panel as it was.
  if (const std::optional<QString> chosen = Platform.Dialogs.OpenFile(o)) CaricaConfigurazione(*chosen);
}

void TfrmMain::mnuSalvaConfigurazioneConNomeClick() {
  TFileDialogOptions o;
  o.Title = QStringLiteral("Salvataggio configurazioni");
  o.Filter = kCfgFilter;
  o.DefaultExt = QStringLiteral("*.cfg");
  o.InitialDir = ConfigDirFor(RoamingDir);
  const std::optional<QString> chosen = Platform.Dialogs.SaveFile(o);
  if (!chosen) return;
  // An existing file is replaced only after a question. Any answer other than No goes on and
  // overwrites it.
  if (QFileInfo::exists(*chosen)) {
    const QString question = QStringLiteral("Attenzione: Il file [") + ExtractFileName(*chosen) +
                             QStringLiteral("] è già esistente.") + QStringLiteral("\n\r\n\r") +
                             QStringLiteral("Lo sostituisco?");
    if (Platform.Msg.Question(question) == TMsgResult::No) return;
  }
  SalvaConfigurazione(*chosen);
}

void TfrmMain::RestoreLayoutDefaults(const std::array<QLineEdit*, 6>& edits, const std::array<QString, 6>& values) {
  // Only a No answer stops the reset; the six edits are filled pairwise from values in array
  // order.
  if (Platform.Msg.Question(QStringLiteral("Attenzione: Procedo con il ripristino dei valori di default?")) ==
      TMsgResult::No)
    return;
  for (size_t i = 0; i < 6; ++i) edits[i]->setText(values[i]);
}

void TfrmMain::btnRipristinaSovrappostaClick() { RestoreLayoutDefaults(SovrappostaEdits(), kSovrappostaDefaults); }

void TfrmMain::btnRipristinaAffiancataClick() { RestoreLayoutDefaults(AffiancataEdits(), kAffiancataDefaults); }

// The folder "Sfoglia" opens in: that of the named file where it is found (a relative name
// also next to the program), else that of the name when it exists, else the program's. Never
// empty, or the dialog would open wherever a dialog was last.
static QString BrowseFolder(const QString& fileName, const QString& workDir) {
  // found is the name resolved against workDir. It is only used when the name is not blank and the
  // resolved path exists.
  const QString found = ResolvePath(fileName, workDir);
  if (!TrimText(fileName).isEmpty() && QFileInfo::exists(found)) return QFileInfo(found).absolutePath();
  QString name = fileName;
  // Backslashes become slashes before the relative test, so a name typed with either separator is
  // handled. For example, "tab\x.txt" under workDir "/w" becomes "/w/tab/x.txt", giving "/w/tab"
  // if that folder exists.
  name.replace(u'\\', u'/');
  if (QDir::isRelativePath(name)) name = Slash(workDir) + name;
  const QString folder = ExtractFileDir(name);
  // A blank name or a folder that does not exist falls back to workDir. The folder chosen in the
  // dialog is not kept, because folder is a local copy in each caller.
  return !TrimText(fileName).isEmpty() && QFileInfo(folder).isDir() ? QFileInfo(folder).absoluteFilePath() : workDir;
}

void TfrmMain::Button1Click() {
  QString folder = BrowseFolder(FilenameEdit1->text(), WorkDir);
  // The full chosen path goes into the edit (nameOnly is false). The dialog's title is the label
  // of the edit.
  SelectFile(FilenameEdit1, folder, false, LabelFile1->text(), kTableFilter, QStringLiteral("txt"));
}

void TfrmMain::Button2Click() {
  QString folder = BrowseFolder(FilenameEdit2->text(), WorkDir);
  SelectFile(FilenameEdit2, folder, false, LabelFile2->text(), kTableFilter, QStringLiteral("txt"));
}

void TfrmMain::ButtonView1Click() {
  // Opens the file with the system's handler only when the resolved path is a regular file. A
  // missing file or a directory does nothing, with no message.
  const QString file = ResolvePath(FilenameEdit1->text(), WorkDir);
  if (QFileInfo(file).isFile()) Platform.Shell.OpenDocument(file);
}

void TfrmMain::ViewButton2Click() {
  const QString file = ResolvePath(FilenameEdit2->text(), WorkDir);
  if (QFileInfo(file).isFile()) Platform.Shell.OpenDocument(file);
}

}  // namespace qv
