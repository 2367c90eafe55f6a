#include "app/core/Config.h"

#include "app/core/StrFun.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>

namespace qv {

namespace {

// Line numbers are 1-based as in the file.
void SetLine(QStringList& lines, int line, const QString& value) { lines[line - 1] = value; }

QStringList EmptyLines() {
  QStringList lines;
  lines.reserve(kConfigLineCount);
  for (int i = 0; i < kConfigLineCount; ++i) lines.append(QString());
  for (int line = 71; line <= kConfigLineCount; ++line) SetLine(lines, line, QStringLiteral("0"));
  return lines;
}

int* SovrappostoValue(TMainValues& v, int i) {
  int* const p[6] = {&v.xStartSovrapposto, &v.yStartSovrapposto, &v.xGapSovrapposto,
                     &v.yGapSovrapposto, &v.yStepSovrapposto, &v.ItemWidthSovrapposto};
  return p[i];
}

int* AffiancatoValue(TMainValues& v, int i) {
  int* const p[6] = {&v.xStartAffiancato, &v.yStartAffiancato, &v.xGapAffiancato,
                     &v.yGapAffiancato, &v.yStepAffiancato, &v.ItemWidthAffiancato};
  return p[i];
}

// A radio group keeps its index within its items, -1 meaning none.
int RadioIndex(const QString& line) {
  // A text that is not a number gives 0. A number is clamped, so "5" gives 1 and "-3" gives -1.
  int index = 0;
  if (!TryStrToInt(line, index)) return 0;
  return std::clamp(index, -1, kRadioItems - 1);
}

}  // namespace

QStringList DefaultConfigLines() {
  QStringList lines = EmptyLines();
  SetLine(lines, 1, QStringLiteral("Example.xlsx"));
  SetLine(lines, 3, QStringLiteral("Config.xlsx"));
  SetLine(lines, 13, QStringLiteral("0"));
  SetLine(lines, 14, QStringLiteral("0"));
  SetLine(lines, 15, QStringLiteral("0"));
  SetLine(lines, 16, QStringLiteral("0"));
  SetLine(lines, 27, QStringLiteral("0"));
  SetLine(lines, 28, QStringLiteral("1"));
  SetLine(lines, 39, QStringLiteral("28"));
  SetLine(lines, 40, QStringLiteral("3"));
  for (int i = 0; i < 6; ++i) {
    SetLine(lines, 51 + i, kSovrappostaDefaults[i]);
    SetLine(lines, 61 + i, kAffiancataDefaults[i]);
  }
  return lines;
}

QStringList SaveConfigLines(const TConfigPanel& panel) {
  QStringList lines = EmptyLines();
  SetLine(lines, 1, panel.FilenameEdit1);
  SetLine(lines, 2, panel.EditSheet1);
  SetLine(lines, 3, panel.FilenameEdit2);
  SetLine(lines, 4, panel.EditSheet2);
  SetLine(lines, 13, QString::number(panel.rgTipoInterfaccia));
  SetLine(lines, 14, QString::number(panel.rgVisualizzazione));
  SetLine(lines, 15, QString::number(panel.rgSchedaTecnica));
  SetLine(lines, 39, panel.EditLarghezza);
  SetLine(lines, 40, panel.EditNumeroColonne);
  for (int i = 0; i < 6; ++i) {
    SetLine(lines, 51 + i, panel.Sovrapposta[i]);
    SetLine(lines, 61 + i, panel.Affiancata[i]);
  }
  return lines;
}

bool ApplyConfigLines(const QStringList& lines, TConfigPanel& panel, TMainValues& values, int* failedLine) {
  const auto line = [&lines](int n) { return n <= lines.size() ? lines[n - 1] : QString(); };
  const auto refuse = [failedLine](int n) {
    if (failedLine) *failedLine = n;
    return false;
  };
  if (failedLine) *failedLine = 0;
  for (int n = 1; n <= kConfigLinesRead; ++n) {
    const QString text = line(n);
    int number = 0;
    switch (n) {
      case 1: panel.FilenameEdit1 = text; break;
      case 2: panel.EditSheet1 = text; break;
      case 3: panel.FilenameEdit2 = text; break;
      case 4: panel.EditSheet2 = text; break;
      case 13:
        panel.rgTipoInterfaccia = RadioIndex(text);
        values.TabletAspect = panel.rgTipoInterfaccia == 0;
        break;
      case 14:
        panel.rgVisualizzazione = RadioIndex(text);
        // Index 0 gives DisplayMode 1 and index 1 gives 2. Index -1 gives 0, which
        // UseLayoutOfDisplayMode handles like stacked.
        values.DisplayMode = panel.rgVisualizzazione + 1;
        break;
      case 15:
        panel.rgSchedaTecnica = RadioIndex(text);
        values.DataSheetMode = panel.rgSchedaTecnica + 1;
        break;
      case 39:
        // The text goes into the panel before the check, so a refused line still shows what the
        // file held.
        panel.EditLarghezza = text;
        if (!TryStrToInt(text, number)) return refuse(n);
        values.CheckWidth = number;
        break;
      case 40:
        panel.EditNumeroColonne = text;
        if (!TryStrToInt(text, number)) return refuse(n);
        values.NumColumn = std::max(1, number);  // the layout divides by it
        break;
      default:
        if (n >= 51 && n <= 56) {
          panel.Sovrapposta[n - 51] = text;
          if (!TryStrToInt(text, number)) return refuse(n);
          *SovrappostoValue(values, n - 51) = number;
        } else if (n >= 61 && n <= 66) {
          panel.Affiancata[n - 61] = text;
          if (!TryStrToInt(text, number)) return refuse(n);
          *AffiancatoValue(values, n - 61) = number;
        }
        break;
    }
  }
  return true;
}

// Every line, the last too, ends in CR LF, so ConfigLinesFromBytes gives the same number of lines
// back.
QByteArray ConfigBytes(const QStringList& lines) {
  QByteArray bytes;
  for (const QString& line : lines) {
    bytes += line.toUtf8();
    bytes += "\r\n";
  }
  return bytes;
}

QString DecodeWindows1252(const QByteArray& bytes) {
  // 0x80-0x9F differ from Latin-1; the five unassigned codes keep their value.
  static const char16_t high[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  QString text;
  text.reserve(bytes.size());
  // Bytes below 0x80 and from 0xA0 up keep their value as the code point. Bytes 0x80-0x9F are
  // looked up at b - 0x80, so 0x85 reads high[5].
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    text.append(QChar(b >= 0x80 && b < 0xA0 ? high[b - 0x80] : char16_t(b)));
  }
  return text;
}

QStringList ConfigLinesFromBytes(const QByteArray& bytes) {
  // The whole buffer is decoded at once, so a single bad sequence sends the entire file through
  // DecodeWindows1252, never a mix of the two.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(bytes);
  if (utf8.hasError()) text = DecodeWindows1252(bytes);
  QStringList lines = text.split(u'\n');
  // A final line end does not start another line.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  // The file is split on LF, and the CR left at each line end is dropped here. Empty bytes give an
  // empty list.
  for (QString& line : lines)
    if (line.endsWith(u'\r')) line.chop(1);
  return lines;
}

bool ReadConfigFile(const QString& fileName, QStringList& lines) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  // A configuration is 170 short lines; a huge file is not one of ours.
  constexpr qint64 kMaxBytes = 16 * 1024 * 1024;
  // The size is checked before reading, and read takes at most kMaxBytes in case the file grows in
  // between. On any failure, lines keeps its old contents.
  if (file.size() > kMaxBytes) return false;
  const QByteArray bytes = file.read(kMaxBytes);
  if (file.error() != QFileDevice::NoError) return false;
  lines = ConfigLinesFromBytes(bytes);
  return true;
}

bool WriteConfigFile(const QString& fileName, const QStringList& lines, QString& error) {
  QSaveFile file(fileName);
  const QByteArray bytes = ConfigBytes(lines);
  // A failing step gives the QSaveFile's error text. Without commit, QSaveFile discards the
  // temporary file.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    error = file.errorString();
    return false;
  }
  return true;
}

int RefusedSaveLine(const TConfigPanel& panel) {
  // The lines go straight into ApplyConfigLines on throwaway objects, with no bytes or file. An
  // EditLarghezza of "abc" gives 39.
  TConfigPanel loaded;
  TMainValues values;
  int line = 0;
  ApplyConfigLines(SaveConfigLines(panel), loaded, values, &line);
  return line;
}

}  // namespace qv
