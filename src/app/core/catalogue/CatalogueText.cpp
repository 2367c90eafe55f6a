#include "app/core/catalogue/CatalogueText.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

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
  char digits[20];
  int nd = 0, exponent = 0;
  bool negative = x < 0;
  // A number with at most four decimals (prices, quantities) is an integer n times
  // 10^-k: when x * 10^k comes out as that integer, x lies so close to n * 10^-k that its
  // fifteen digits are n's, read off the integer. Other numbers take the shortest digits
  // that read back as x when there are at most 15 of them (x lies within half a unit in
  // their last place, far less than half a step of the fifteenth digit), and the rounding
  // to 15 digits otherwise.
  static constexpr double kScale[] = {1, 10, 100, 1000, 10000};
  for (int k = 0; k < 5 && nd == 0; ++k) {
    const double scaled = std::fabs(x) * kScale[k];
    if (!(scaled < 1e15) || scaled != std::floor(scaled) || scaled == 0) continue;
    const auto r = std::to_chars(digits, digits + sizeof digits, static_cast<uint64_t>(scaled));
    nd = int(r.ptr - digits);
    exponent = nd - 1 - k;
  }
  if (nd == 0) {
    char sci[40];
    auto res = std::to_chars(sci, sci + sizeof sci, x, std::chars_format::scientific);
    int significant = 0;
    for (const char* q = sci; q < res.ptr && *q != 'e'; ++q) significant += *q >= '0' && *q <= '9';
    if (significant > 15) res = std::to_chars(sci, sci + sizeof sci, x, std::chars_format::scientific, 14);
    const char* p = sci;
    negative = *p == '-';
    if (negative) ++p;
    for (; p < res.ptr && *p != 'e'; ++p)
      if (*p != '.') digits[nd++] = *p;
    std::from_chars(*(p + 1) == '+' ? p + 2 : p + 1, res.ptr, exponent);
  }
  while (nd > 1 && digits[nd - 1] == '0') --nd;

  char16_t out[48];
  int n = 0;
  const char16_t sep = decimalSeparator.unicode();
  if (negative) out[n++] = u'-';
  if (exponent >= 15 || exponent < -5) {
    out[n++] = char16_t(digits[0]);
    if (nd > 1) {
      out[n++] = sep;
      for (int i = 1; i < nd; ++i) out[n++] = char16_t(digits[i]);
    }
    out[n++] = u'E';
    char e[8];
    auto er = std::to_chars(e, e + sizeof e, exponent);
    for (const char* q = e; q < er.ptr; ++q) out[n++] = char16_t(*q);
  } else if (exponent < 0) {
    out[n++] = u'0';
    out[n++] = sep;
    for (int i = 0; i < -exponent - 1; ++i) out[n++] = u'0';
    for (int i = 0; i < nd; ++i) out[n++] = char16_t(digits[i]);
  } else {
    const int intDigits = exponent + 1;
    for (int i = 0; i < intDigits; ++i) out[n++] = i < nd ? char16_t(digits[i]) : u'0';
    if (nd > intDigits) {
      out[n++] = sep;
      for (int i = intDigits; i < nd; ++i) out[n++] = char16_t(digits[i]);
    }
  }
  return QString(reinterpret_cast<const QChar*>(out), n);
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

QString CutText(const QString& s, int maxChars) {
  if (s.size() <= maxChars) return s;
  qsizetype keep = std::max(maxChars - 1, 0);
  if (keep > 0 && s.at(keep - 1).isHighSurrogate()) --keep;  // never half a character
  return s.left(keep) + QChar(0x2026);
}

}  // namespace qv
