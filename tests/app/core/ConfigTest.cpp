/*
 * Tests the configuration round trip: DefaultConfigLines gives 170 text lines, ApplyConfigLines
 * copies them into a TConfigPanel and derives TMainValues from them, SaveConfigLines writes the
 * panel back as lines, and ConfigBytes, ConfigLinesFromBytes, WriteConfigFile and ReadConfigFile
 * move the lines to and from disk. Each test builds its own panel and values, so no state passes
 * between tests. The cases cover the defaults, radio indexes kept in range, loads that stop at the
 * first non-number, short files, the encodings read, and replacing a file whole.
 */
#include "app/core/Config.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

namespace qv {
namespace {

QString Line(const QStringList& lines, int n) { return lines.at(n - 1); }

TEST(Config, DefaultsHaveTheirValuesOnTheirLines) {
  const QStringList lines = DefaultConfigLines();
  ASSERT_EQ(lines.size(), 170);
  const struct { int line; const char* value; } cases[] = {
      {1, "Example.xlsx"}, {2, ""},   {3, "Config.xlsx"}, {4, ""},   {5, ""},   {12, ""},
      {13, "0"},  {14, "0"},  {15, "0"},  {16, "0"},  {17, ""},   {26, ""},  {27, "0"},  {28, "1"},
      {29, ""},   {38, ""},   {39, "28"}, {40, "3"},  {41, ""},   {50, ""},
      {51, "10"}, {52, "10"}, {53, "10"}, {54, "15"}, {55, "42"}, {56, "180"}, {57, ""}, {60, ""},
      {61, "10"}, {62, "10"}, {63, "5"},  {64, "15"}, {65, "25"}, {66, "200"}, {67, ""}, {70, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Line(lines, c.line), QString::fromUtf8(c.value)) << "line " << c.line;
  for (int n = 71; n <= 170; ++n) EXPECT_EQ(Line(lines, n), QStringLiteral("0")) << "line " << n;

  TConfigPanel panel;
  TMainValues v;
  // These two values are set away from what the defaults produce, so the checks below prove that
  // ApplyConfigLines overwrote them.
  v.TabletAspect = false;
  v.DisplayMode = 2;
  ASSERT_TRUE(ApplyConfigLines(lines, panel, v));
  EXPECT_EQ(panel.rgTipoInterfaccia, 0);  // "Tablet"
  EXPECT_TRUE(v.TabletAspect);
  EXPECT_EQ(v.DisplayMode, 1);
  EXPECT_EQ(v.DataSheetMode, 1);
  EXPECT_EQ(v.CheckWidth, 28);
  EXPECT_EQ(v.NumColumn, 3);
  EXPECT_EQ(v.yStepSovrapposto, 42);
  EXPECT_EQ(v.ItemWidthAffiancato, 200);
}

TEST(Config, SavingWritesThePanelAndEmptiesTheReservedLines) {
  TConfigPanel panel;
  TMainValues v;
  ASSERT_TRUE(ApplyConfigLines(DefaultConfigLines(), panel, v));
  const QStringList saved = SaveConfigLines(panel);
  ASSERT_EQ(saved.size(), 170);
  // Lines 16, 27 and 28 hold values only in the defaults.
  EXPECT_EQ(Line(saved, 16), QString());
  EXPECT_EQ(Line(saved, 27), QString());
  EXPECT_EQ(Line(saved, 28), QString());
  QStringList defaults = DefaultConfigLines();
  defaults[15].clear();
  defaults[26].clear();
  defaults[27].clear();
  EXPECT_EQ(saved, defaults);

  // Loading either file gives the same state.
  TConfigPanel again;
  TMainValues v2;
  // The saved list loads even with those three lines empty, and saving it again gives the same
  // lines, so one save reaches a fixed point.
  ASSERT_TRUE(ApplyConfigLines(saved, again, v2));
  EXPECT_EQ(SaveConfigLines(again), saved);
  EXPECT_EQ(v2.NumColumn, v.NumColumn);
  EXPECT_EQ(v2.xGapAffiancato, v.xGapAffiancato);

  panel.FilenameEdit1 = QStringLiteral("C:\\Listini\\Prezzi è 2022.xls");
  panel.EditSheet2 = QStringLiteral("Regole");
  panel.rgTipoInterfaccia = 1;
  panel.rgVisualizzazione = -1;
  panel.EditNumeroColonne = QStringLiteral("4");
  const QStringList lines = SaveConfigLines(panel);
  EXPECT_EQ(Line(lines, 1), panel.FilenameEdit1);  // kept exactly as typed
  EXPECT_EQ(Line(lines, 4), QStringLiteral("Regole"));
  EXPECT_EQ(Line(lines, 13), QStringLiteral("1"));
  EXPECT_EQ(Line(lines, 14), QStringLiteral("-1"));
  EXPECT_EQ(Line(lines, 40), QStringLiteral("4"));
  EXPECT_EQ(Line(lines, 170), QStringLiteral("0"));
}

TEST(Config, RadioLinesSelectAnIndexKeptWithinTheItems) {
  // Texts that are not numbers, and empty texts, select 0. "5" is cut to 1 and "-1" or "-7" give
  // -1. For "5" this means DisplayMode 2, and for "-7" DisplayMode 0.
  const struct { const char* text; int index; } cases[] = {
      {"0", 0}, {"1", 1}, {"abc", 0}, {"", 0}, {"5", 1}, {"-1", -1}, {"-7", -1}};
  for (const auto& c : cases) {
    QStringList lines = DefaultConfigLines();
    lines[12] = QString::fromUtf8(c.text);
    lines[13] = QString::fromUtf8(c.text);
    lines[14] = QString::fromUtf8(c.text);
    TConfigPanel panel;
    TMainValues v;
    ASSERT_TRUE(ApplyConfigLines(lines, panel, v)) << c.text;
    EXPECT_EQ(panel.rgTipoInterfaccia, c.index) << c.text;
    EXPECT_EQ(v.TabletAspect, c.index == 0) << c.text;
    EXPECT_EQ(v.DisplayMode, c.index + 1) << c.text;
    EXPECT_EQ(v.DataSheetMode, c.index + 1) << c.text;
  }
}

// A number that does not convert stops the load there: what came before stays,
// what comes after is not applied.
TEST(Config, ANonNumberStopsTheLoadAtItsLine) {
  for (const int bad : {39, 40, 51, 53, 56, 61, 64, 66}) {
    QStringList lines = DefaultConfigLines();
    lines[0] = QStringLiteral("nuovo.xlsx");
    for (int n = 51; n <= 56; ++n) lines[n - 1] = QStringLiteral("7");
    for (int n = 61; n <= 66; ++n) lines[n - 1] = QStringLiteral("8");
    lines[39 - 1] = QStringLiteral("30");
    lines[40 - 1] = QStringLiteral("4");
    lines[bad - 1] = QStringLiteral("abc");
    TConfigPanel panel;
    TMainValues v;  // defaults: 10 and 28 and 3
    EXPECT_FALSE(ApplyConfigLines(lines, panel, v)) << bad;
    EXPECT_EQ(panel.FilenameEdit1, QStringLiteral("nuovo.xlsx")) << bad;
    EXPECT_EQ(v.CheckWidth, bad > 39 ? 30 : 28) << bad;
    EXPECT_EQ(v.NumColumn, bad > 40 ? 4 : 3) << bad;
    EXPECT_EQ(v.xStartSovrapposto, bad > 51 ? 7 : 10) << bad;
    EXPECT_EQ(v.ItemWidthSovrapposto, bad > 56 ? 7 : 180) << bad;
    EXPECT_EQ(v.xStartAffiancato, bad > 61 ? 8 : 10) << bad;
    EXPECT_EQ(v.ItemWidthAffiancato, bad > 66 ? 8 : 200) << bad;
    // The failing line still reaches its edit.
    if (bad == 39) { EXPECT_EQ(panel.EditLarghezza, QStringLiteral("abc")); }
    if (bad == 53) {
      EXPECT_EQ(panel.Sovrapposta[2], QStringLiteral("abc"));
      EXPECT_EQ(panel.Sovrapposta[3], QString());  // not reached
    }
  }
}

TEST(Config, ShortFilesReadMissingLinesAsEmpty) {
  // Exactly 70 lines load completely.
  {
    const QStringList lines = DefaultConfigLines().mid(0, 70);
    TConfigPanel panel;
    TMainValues v;
    EXPECT_TRUE(ApplyConfigLines(lines, panel, v));
    EXPECT_EQ(v.ItemWidthAffiancato, 200);
  }
  // Shorter files fail at the first missing number line; missing radio lines select 0.
  const struct { int count; int checkWidth; int numColumn; } cases[] = {{10, 28, 3}, {39, 28, 3}, {40, 28, 3},
                                                                       {45, 28, 3}};
  for (const auto& c : cases) {
    QStringList lines = DefaultConfigLines();
    lines[38] = QStringLiteral("31");
    lines[39] = QStringLiteral("5");
    lines = lines.mid(0, c.count);
    TConfigPanel panel;
    panel.rgVisualizzazione = 1;
    TMainValues v;
    EXPECT_FALSE(ApplyConfigLines(lines, panel, v)) << c.count;
    if (c.count < 13) { EXPECT_EQ(panel.rgVisualizzazione, 0); }
    EXPECT_EQ(v.CheckWidth, c.count >= 39 ? 31 : 28) << c.count;
    EXPECT_EQ(v.NumColumn, c.count >= 40 ? 5 : 3) << c.count;
  }
}

TEST(Config, ANumberOfColumnsBelowOneCountsAsOne) {
  for (const char* text : {"0", "-4"}) {
    QStringList lines = DefaultConfigLines();
    lines[39] = QString::fromUtf8(text);
    TConfigPanel panel;
    TMainValues v;
    ASSERT_TRUE(ApplyConfigLines(lines, panel, v));
    // A column count of 0 or below is raised to 1 for the value, while the edit keeps the file's
    // text.
    EXPECT_EQ(v.NumColumn, 1) << text;
    EXPECT_EQ(panel.EditNumeroColonne, QString::fromUtf8(text));  // the edit keeps what the file says
  }
}

TEST(Config, BytesAreCrLfUtf8AndReadBackFromLfCrLfAnd1252) {
  const QStringList lines = {QStringLiteral("Listino è"), QString(), QStringLiteral("x")};
  const QByteArray bytes = ConfigBytes(lines);
  // Every line, the last included, ends with CR LF, and the text is encoded as UTF-8.
  EXPECT_EQ(bytes, QByteArray("Listino \xC3\xA8\r\n\r\nx\r\n"));
  EXPECT_EQ(ConfigLinesFromBytes(bytes), lines);
  EXPECT_EQ(ConfigLinesFromBytes(QByteArray("Listino \xC3\xA8\n\nx\n")), lines);
  EXPECT_EQ(ConfigLinesFromBytes(QByteArray("Listino \xC3\xA8\n\nx")), lines);  // no final line end
  // Not UTF-8: read as Windows-1252.
  EXPECT_EQ(ConfigLinesFromBytes(QByteArray("Listino \xE8\r\n\x80 \x9C\r\n")),
            (QStringList{QStringLiteral("Listino è"), QStringLiteral("€ œ")}));
  // Windows-1252 bytes with no character of their own map to the code point of the same value, for
  // example 0x81 to U+0081.
  EXPECT_EQ(DecodeWindows1252(QByteArray("\x81\x8D\xFF")), QStringLiteral("\u0081\u008D\u00FF"));
}

TEST(Config, WritingReplacesTheFileWholeOrLeavesItAsItWas) {
  const QString dir = QStringLiteral(QV_BINARY_DIR "/test-output/app-core/configfile");
  // Removing and recreating the folder gives each run an empty directory to write in.
  QDir(dir).removeRecursively();
  QDir().mkpath(dir);
  const QString file = dir + QStringLiteral("/a.cfg");
  QString error;
  ASSERT_TRUE(WriteConfigFile(file, DefaultConfigLines(), error)) << error.toStdString();
  QStringList read;
  ASSERT_TRUE(ReadConfigFile(file, read));
  EXPECT_EQ(read, DefaultConfigLines());
  // The file's size equals the encoded bytes, so the write adds nothing beyond the lines.
  EXPECT_EQ(QFileInfo(file).size(), ConfigBytes(DefaultConfigLines()).size());

  // A folder that does not exist: the write fails with a reason.
  EXPECT_FALSE(WriteConfigFile(dir + QStringLiteral("/none/b.cfg"), DefaultConfigLines(), error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(ReadConfigFile(dir + QStringLiteral("/none/b.cfg"), read));

  // The folder cannot take the temporary file: the old file stays whole.
  if (geteuid() != 0) {  // root writes anywhere
    // With only read and execute rights, no temporary file can be created in the folder. The write
    // must fail and a.cfg must still read back unchanged. The rights are restored before the read
    // and before later runs remove the folder.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(WriteConfigFile(file, {QStringLiteral("x")}, error));
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(ReadConfigFile(file, read));
    EXPECT_EQ(read, DefaultConfigLines());
  }
}

}  // namespace
}  // namespace qv
