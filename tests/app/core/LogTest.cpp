/*
 * Tests the log-line helpers. MessaggioStartLine joins a timestamp, " > " and the message, then
 * adds " in corso...". MessaggioEndLine drops the last twelve characters of a line and appends a
 * space and the ending. StatusOfLogLine returns the text after the first " > ", trimmed.
 * DateTimeToStr formats a date and time by the given QLocale.
 */
#include "app/core/Log.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(Log, StartAndEndMakeOneLine) {
  const QString now = QStringLiteral("15/07/2022 10:11:12");
  const QString start = MessaggioStartLine(now, QStringLiteral("Lettura file: a"));
  EXPECT_EQ(start, QStringLiteral("15/07/2022 10:11:12 > Lettura file: a in corso..."));
  EXPECT_EQ(StatusOfLogLine(start), QStringLiteral("Lettura file: a in corso..."));
  // " in corso..." is exactly twelve characters, so the end line replaces it and keeps the start's
  // timestamp and message.
  const QString end = MessaggioEndLine(start, QStringLiteral("terminata. Letti nr. 3 record"));
  EXPECT_EQ(end, QStringLiteral("15/07/2022 10:11:12 > Lettura file: a terminata. Letti nr. 3 record"));
  EXPECT_EQ(StatusOfLogLine(end), QStringLiteral("Lettura file: a terminata. Letti nr. 3 record"));
  EXPECT_EQ(MessaggioLine(now, QStringLiteral("ok")), QStringLiteral("15/07/2022 10:11:12 > ok"));
}

TEST(Log, EndCutsTwelveCharactersWhateverTheLineEndsWith) {
  // The 20-character line loses 12 characters, leaving "d > abcd". "short" has fewer than 12
  // characters, so nothing of it is left.
  EXPECT_EQ(MessaggioEndLine(QStringLiteral("d > abcdefghijklmnop"), QStringLiteral("x")), QStringLiteral("d > abcd x"));
  EXPECT_EQ(MessaggioEndLine(QStringLiteral("short"), QStringLiteral("x")), QStringLiteral(" x"));
  // Without a marker, the whole line is returned, trimmed. With two markers, the split is made at
  // the first.
  EXPECT_EQ(StatusOfLogLine(QStringLiteral("no marker ")), QStringLiteral("no marker"));
  EXPECT_EQ(StatusOfLogLine(QStringLiteral("d > a > b")), QStringLiteral("a > b"));
}

TEST(Log, DateAndTimeFollowTheRegionalSettings) {
  const QDateTime when(QDate(2022, 7, 15), QTime(9, 5, 3));
  const QString it = DateTimeToStr(when, QLocale(QLocale::Italian, QLocale::Italy));
  EXPECT_TRUE(it.startsWith(QStringLiteral("15/07/"))) << it.toStdString();
  EXPECT_TRUE(it.endsWith(QStringLiteral("09:05:03"))) << it.toStdString();
  const QString us = DateTimeToStr(when, QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_TRUE(us.startsWith(QStringLiteral("7/15/"))) << us.toStdString();
  // Midnight shows the date alone.
  EXPECT_EQ(DateTimeToStr(QDateTime(QDate(2022, 7, 15), QTime(0, 0)), QLocale(QLocale::Italian, QLocale::Italy)),
            QLocale(QLocale::Italian, QLocale::Italy).toString(QDate(2022, 7, 15), QLocale::ShortFormat));
}

}  // namespace
}  // namespace qv
