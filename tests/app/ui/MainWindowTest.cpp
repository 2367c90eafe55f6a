#include "FakePlatform.h"

#include "app/core/Config.h"
#include "app/core/Folders.h"
#include "app/ui/AppWindows.h"
#include "app/ui/Main.h"
#include "app/ui/RadioGroup.h"

#include <QAction>
#include <QDir>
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

QString TestDir(const char* name) {
  const QString dir = QStringLiteral(QV_BINARY_DIR "/test-output/app-ui/") + QString::fromUtf8(name);
  QDir(dir).removeRecursively();
  QDir().mkpath(dir);
  return dir;
}

QByteArray ReadAll(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class MainWindowTest : public ::testing::Test {
 protected:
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
  EXPECT_EQ(w.RoamingDir, Dir + QStringLiteral("/config/Kemvo/Quorvantil2"));
  EXPECT_EQ(w.Main.MediaDir, Dir + QStringLiteral("/program/data/"));

  // The default file was written and read back.
  const QByteArray bytes = ReadAll(Dir + QStringLiteral("/config/Kemvo/Quorvantil2/cfg32/Quorvantil.cfg"));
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

  w.AggiornaStatusBar(36, 12);
  EXPECT_EQ(w.StatusText(0), QStringLiteral("Articoli totali: 36"));
  EXPECT_EQ(w.StatusText(1), QStringLiteral("Articoli selezionati: 12"));
}

}  // namespace
}  // namespace qv::test
