#include "app/core/catalogue/CatalogueText.h"

#include <QLocale>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace qv {

QString TrimText(const QString& s) {
  qsizetype b = 0, e = s.size();
  while (b < e && s[b].unicode() <= 0x20) ++b;
  while (e > b && s[e - 1].unicode() <= 0x20) --e;
  if (b == 0 && e == s.size()) return s;
  return s.mid(b, e - b);
}

bool IsBlankText(const QString& s) {
  for (QChar ch : s)
    if (ch.unicode() > 0x20) return false;
  return true;
}

QString FloatToText(double x, QChar decimalSeparator) {
  if (std::isnan(x)) return QStringLiteral("NAN");
  if (std::isinf(x)) return x > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  if (x == 0) return QStringLiteral("0");
  // 15 significant digits, rounded once, then laid out by hand.
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 14);
  std::string sci(buf, res.ptr);
  bool negative = sci[0] == '-';
  if (negative) sci.erase(0, 1);
  std::size_t ePos = sci.find('e');
  int exponent = std::stoi(sci.substr(ePos + 1));
  std::string digits;
  for (std::size_t i = 0; i < ePos; ++i)
    if (sci[i] != '.') digits += sci[i];
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out;
  if (negative) out += '-';
  const char sep = '\x01';  // replaced by the regional separator below
  if (exponent >= 15 || exponent < -5) {
    out += digits[0];
    if (digits.size() > 1) {
      out += sep;
      out += digits.substr(1);
    }
    out += 'E';
    out += std::to_string(exponent);
  } else if (exponent < 0) {
    out += '0';
    out += sep;
    out.append(std::size_t(-exponent - 1), '0');
    out += digits;
  } else {
    std::size_t intDigits = std::size_t(exponent) + 1;
    if (digits.size() <= intDigits) {
      out += digits;
      out.append(intDigits - digits.size(), '0');
    } else {
      out += digits.substr(0, intDigits);
      out += sep;
      out += digits.substr(intDigits);
    }
  }
  QString result = QString::fromLatin1(out.data(), qsizetype(out.size()));
  result.replace(QChar(sep), decimalSeparator);
  return result;
}

QChar RegionalDecimalSeparator() {
  QString d = QLocale::system().decimalPoint();
  return d.isEmpty() ? QChar('.') : d[0];
}

double ParseNumberText(const QString& s) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  QString t = TrimText(s);
  if (t.isEmpty() || t.size() > 64) return nan;
  char buf[72];
  qsizetype n = 0;
  bool sawDigit = false;
  for (QChar ch : t) {
    char16_t u = ch.unicode();
    if (u == ',') u = '.';
    if (u >= '0' && u <= '9') sawDigit = true;
    else if (u != '.' && u != '-' && u != '+' && u != 'e' && u != 'E') return nan;
    buf[n++] = char(u);
  }
  if (!sawDigit) return nan;
  const char* first = buf;
  const char* last = buf + n;
  if (*first == '+') ++first;
  // from_chars takes no "+" and no leading "." after a sign; both are fine here.
  double value = nan;
  auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
  if (ec != std::errc() || ptr != last || !std::isfinite(value)) return nan;
  return value;
}

bool IsNumberText(const QString& s) { return !std::isnan(ParseNumberText(s)); }

QString AltoBasso(const QString& name) {
  QString t = TrimText(name);
  if (t.startsWith(u'!') || t.startsWith(u'#')) t.remove(0, 1);
  return t;
}

}  // namespace qv
