// The configuration file: 170 lines, one value per line, meaning by line number.
#pragma once

#include "app/core/MainValues.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>

namespace qv {

inline constexpr int kConfigLineCount = 170;
inline constexpr int kConfigLinesRead = 70;

// Status texts of the configuration routines.
inline constexpr char16_t kStatusDefaultWritten[] = u"Impostata la configurazione di default.";
inline constexpr char16_t kStatusLoaded[] = u"La configurazione è stata caricata.";
inline constexpr char16_t kStatusLoadFailed[] = u"Problemi nel caricamento della configurazione.";
inline constexpr char16_t kStatusSaved[] = u"La configurazione è stata salvata.";

// The defaults of the six layout edits: X start, Y start, X gap, Y gap, Y step, width.
inline const std::array<QString, 6> kSovrappostaDefaults = {"10", "10", "10", "15", "42", "180"};
inline const std::array<QString, 6> kAffiancataDefaults = {"10", "10", "5", "15", "25", "200"};

// What the configuration panel shows: the texts of its edits and the indexes of its radio groups.
struct TConfigPanel {
  QString FilenameEdit1;  // line 1, data table
  QString EditSheet1;     // line 2
  QString FilenameEdit2;  // line 3, rules workbook
  QString EditSheet2;     // line 4
  int rgTipoInterfaccia = 0;  // line 13: 0 Tablet, 1 Desktop
  int rgVisualizzazione = 0;  // line 14
  int rgSchedaTecnica = 0;    // line 15
  QString EditLarghezza;      // line 39
  QString EditNumeroColonne;  // line 40
  std::array<QString, 6> Sovrapposta;  // lines 51-56
  std::array<QString, 6> Affiancata;   // lines 61-66
};

// Number of items of each radio group of the panel.
inline constexpr int kRadioItems = 2;

// The 170 lines written when no configuration exists yet; the layout lines are the defaults.
QStringList DefaultConfigLines();

// The 170 lines that save the panel.
QStringList SaveConfigLines(const TConfigPanel& panel);

// Applies lines 1-70 in order to the panel and the program values, as loading does.
// Stops at the first line whose number does not convert and gives false; what was
// applied before it stays. Missing lines read as empty. The refused line's number goes
// into failedLine when given.
bool ApplyConfigLines(const QStringList& lines, TConfigPanel& panel, TMainValues& values, int* failedLine = nullptr);

// The first line that loading the panel's saved lines would refuse, 0 when none.
int RefusedSaveLine(const TConfigPanel& panel);

// File bytes <-> lines. Lines end in CR LF and are written as UTF-8; reading takes
// LF or CR LF, and Windows-1252 when the bytes are not valid UTF-8.
QByteArray ConfigBytes(const QStringList& lines);
QStringList ConfigLinesFromBytes(const QByteArray& bytes);

bool ReadConfigFile(const QString& fileName, QStringList& lines);
// Writes through a temporary file renamed over the old one, so a failed write
// leaves the old file whole. On failure gives false and the reason in error.
bool WriteConfigFile(const QString& fileName, const QStringList& lines, QString& error);

// Windows-1252 to text, for configuration files written by older versions.
QString DecodeWindows1252(const QByteArray& bytes);

}  // namespace qv
