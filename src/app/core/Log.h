// Lines of the on-screen log: date and time, " > ", then the text.
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace qv {

inline constexpr char16_t kInProgress[] = u" in corso...";

// Date and time as the user's regional settings write them (date, then time
// unless it is exactly midnight).
QString DateTimeToStr(const QDateTime& when, const QLocale& locale = QLocale::system());

// The line that Messaggio adds.
QString MessaggioLine(const QString& now, const QString& text);
// The line that MessaggioStart adds: ... + " in corso...".
QString MessaggioStartLine(const QString& now, const QString& text);
// MessaggioEnd: the last line without its last 12 characters, then " " + text.
QString MessaggioEndLine(const QString& lastLine, const QString& text);
// What the status bar shows of a log line: the trimmed part after its first ">".
QString StatusOfLogLine(const QString& line);

}  // namespace qv
