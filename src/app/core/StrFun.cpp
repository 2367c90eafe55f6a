/*
 * Text and path helpers that keep no state; the path functions accept both "/" and "\" as
 * separators.
 */
#include "app/core/StrFun.h"

#include <QDir>
#include <QFileInfo>

#include <limits>

namespace qv {

QString NoZero(const QString& s) {
  // Only the second character is kept: "012" gives "1" and "0" gives an empty text.
  if (!s.isEmpty() && s.at(0) == u'0') return s.mid(1, 1);
  return s;
}

QString Slash(const QString& path) {
  if (path.endsWith(u'/') || path.endsWith(u'\\')) return path;
  return path + u'/';
}

QString SubstStr(const QString& text, const QString& oldText, const QString& newText) {
  if (oldText.isEmpty()) return text;  // nothing to look for; QString::replace would insert everywhere
  QString result;
  qsizetype from = 0;
  for (;;) {
    const qsizetype at = text.indexOf(oldText, from, Qt::CaseSensitive);
    if (at < 0) break;
    result += QStringView(text).mid(from, at - from);
    result += newText;
    // The search resumes after the replaced part, so newText is never searched again: "aaa" with
    // "aa" to "b" gives "ba".
    from = at + oldText.size();
  }
  result += QStringView(text).mid(from);
  return result;
}

QString CopyThru(const QString& text, const QString& startMarker, const QString& endMarker) {
  if (startMarker.isEmpty() || endMarker.isEmpty()) return {};
  const qsizetype start = text.indexOf(startMarker);
  // Without a start marker the end marker is looked for from the 1-based
  // position that equals the start marker's length.
  const qsizetype from = start >= 0 ? start + startMarker.size() : startMarker.size() - 1;
  const qsizetype end = text.indexOf(endMarker, from);
  if (end < 0) return {};
  return text.mid(from, end - from);
}

QString ResolvePath(const QString& path, const QString& workDir) {
  if (path.trimmed().isEmpty()) return path;
  if (QFileInfo::exists(path)) return path;
  QString slashed = path;
  slashed.replace(u'\\', u'/');
  if (QFileInfo::exists(slashed)) return slashed;
  if (QDir::isRelativePath(slashed) && !workDir.isEmpty()) {
    const QString inWorkDir = Slash(workDir) + slashed;
    if (QFileInfo::exists(inWorkDir)) return inWorkDir;
  }
  return path;
}

QString ExtractFileDir(const QString& path) {
  // The later separator wins: "C:\a/b.txt" gives "C:\a", and "/x" gives an empty folder.
  const qsizetype at = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  return at < 0 ? QString() : path.left(at);
}

QString ExtractFileName(const QString& path) {
  const qsizetype at = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  // With no separator, at is -1, so the whole path is the name.
  return path.mid(at + 1);
}

bool TryStrToInt(const QString& s, int& value) {
  qsizetype i = 0;
  const qsizetype n = s.size();
  while (i < n && (s.at(i) == u' ' || s.at(i) == u'\t')) ++i;
  bool negative = false;
  if (i < n && (s.at(i) == u'+' || s.at(i) == u'-')) {
    negative = s.at(i) == u'-';
    ++i;
  }
  // An empty text, blanks only or a lone sign is refused. Trailing blanks are refused too, by the
  // digit loop.
  if (i == n) return false;
  long long v = 0;
  for (; i < n; ++i) {
    const char16_t c = s.at(i).unicode();
    if (c < u'0' || c > u'9') return false;
    v = v * 10 + (c - u'0');
    // Stopping just past INT_MAX + 1 keeps v from overflowing yet lets "-2147483648" through. The
    // range check below then refuses "+2147483648".
    if (v > static_cast<long long>(std::numeric_limits<int>::max()) + 1) return false;
  }
  if (negative) v = -v;
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
  value = static_cast<int>(v);
  return true;
}

}  // namespace qv
