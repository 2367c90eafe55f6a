/*
 * Formats on-screen log lines and takes the status-bar text back out of them.
 */
#include "app/core/Log.h"

namespace qv {

QString DateTimeToStr(const QDateTime& when, const QLocale& locale) {
  QString text = locale.toString(when.date(), QLocale::ShortFormat);
  const QTime time = when.time();
  if (time.msecsSinceStartOfDay() == 0) return text;
  // The long time format without the time zone.
  QString format = locale.timeFormat(QLocale::LongFormat);
  // Removes the zone token, so "HH:mm:ss t" becomes "HH:mm:ss".
  format.remove(u't');
  return text + u' ' + locale.toString(time, format.trimmed());
}

QString MessaggioLine(const QString& now, const QString& text) { return now + QStringLiteral(" > ") + text; }

QString MessaggioStartLine(const QString& now, const QString& text) {
  return now + QStringLiteral(" > ") + text + QString::fromUtf16(kInProgress);
}

QString MessaggioEndLine(const QString& lastLine, const QString& text) {
  const qsizetype cut = QString::fromUtf16(kInProgress).size();
  // A line shorter than the marker loses everything, leaving " " + text.
  return lastLine.left(std::max<qsizetype>(0, lastLine.size() - cut)) + u' ' + text;
}

QString StatusOfLogLine(const QString& line) {
  const qsizetype at = line.indexOf(u'>');
  // A line without ">" is shown whole, trimmed.
  return at < 0 ? line.trimmed() : line.mid(at + 1).trimmed();
}

}  // namespace qv
