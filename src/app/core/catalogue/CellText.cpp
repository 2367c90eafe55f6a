/*
 * Turns workbook cell values into the texts the grids show. xGetVal chooses by value type. Rich
 * strings get bold, italic and underline markers from RichStringText, then line ends and tabs are
 * replaced. Numbers go through FloatToText, and dates use the system locale. TCellTexts puts
 * 64-slot caches per column in front of xGetVal, one for numbers and one for plain texts, so a
 * value a column repeats reuses its earlier text. It caches only for columns set by
 * SetColumnCount; other columns always convert afresh.
 */
#include "app/core/catalogue/CellText.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/core/catalogue/CatalogueText.h"

namespace qv {

namespace {
QString FromU16(const std::u16string& s, std::size_t from, std::size_t count) {
  // A start past the end gives an empty text, and the count is clipped to the characters left.
  if (from >= s.size()) return {};
  count = std::min(count, s.size() - from);
  return QString(reinterpret_cast<const QChar*>(s.data() + from), qsizetype(count));
}

QString DateTimeText(double serial) {
  // A serial that is not finite or lies outside these bounds is shown as a plain number.
  if (!std::isfinite(serial) || serial < -657435 || serial >= 2958466) return FloatToText(serial, RegionalDecimalSeparator());
  const double days = std::floor(serial);
  // The day fraction becomes milliseconds, e.g. 0.5 gives 43200000, which is 12:00.
  const qint64 ms = qint64(std::llround((serial - days) * 86400000.0));
  // Serial day 0 is 1899-12-30, so serial 1 gives 1899-12-31.
  const QDateTime t(QDate(1899, 12, 30).addDays(qint64(days)), QTime(0, 0));
  const QDateTime at = t.addMSecs(ms);
  const QLocale locale = QLocale::system();
  QString out = locale.toString(at.date(), QLocale::ShortFormat);
  if (at.time() != QTime(0, 0)) out += u' ' + locale.toString(at.time(), QLocale::LongFormat);
  return out;
}
}  // namespace

QString RichStringText(const xlr::TRichString& s) {
  const std::u16string& text = s.Value();
  const std::size_t len = text.size();
  QString out;
  out.reserve(qsizetype(len + 4 * std::size_t(s.RTFRunCount())));
  std::size_t p = 0;
  bool open = false;
  for (const xlr::TRTFRun& run : s.GetRuns()) {
    // A run out of order or past the end never takes characters twice.
    const std::size_t first = std::clamp<std::size_t>(std::size_t(std::max<int32_t>(run.FirstChar, 0)), p, len);
    out += FromU16(text, p, first - p);
    // One "]" closes every marker the previous run opened: an italic bold run "ab" becomes
    // "[i:[b:ab]".
    if (open) {
      out += u']';
      open = false;
    }
    p = first;
    const xlr::TXlrFont& f = run.Font;
    if (f.FStyle.Contains(xlr::TXlrFontStyle::Italic)) {
      out += QStringLiteral("[i:");
      open = true;
    }
    if (f.FStyle.Contains(xlr::TXlrFontStyle::Bold)) {
      out += QStringLiteral("[b:");
      open = true;
    }
    if (f.FUnderline != xlr::TXlrUnderline::None) {
      out += QStringLiteral("[u:");
      open = true;
    }
  }
  // The characters after the last run's start, with no markup of their own.
  out += FromU16(text, p, len - std::min(p, len));
  if (open) out += u']';
  return out;
}

QString xGetVal(const xlr::TCellValue& value, QChar decimalSeparator) {
  switch (value.ValueType()) {
    case xlr::TCellValueType::StringValue: {
      QString s = value.FString.RTFRunCount() == 0 ? FromU16(value.FString.Value(), 0, value.FString.Value().size())
                                                   : RichStringText(value.FString);
      if (s.isEmpty()) return s;
      bool control = false;
      for (QChar ch : s)
        if (ch.unicode() == u'\n' || ch.unicode() == u'\r' || ch.unicode() == u'\t') {
          control = true;
          break;
        }
      // Scanning first leaves the common text without control characters untouched.
      if (control) {
        // For example, "a\r\nb\tc" becomes "a$b#c".
        s.replace(u'\n', u'$');
        s.remove(u'\r');
        s.replace(u'\t', u'#');
      }
      return s;
    }
    case xlr::TCellValueType::Number: return FloatToText(value.FNumber, decimalSeparator);
    case xlr::TCellValueType::DateTime: return DateTimeText(value.FNumber);
    default: return {};
  }
}

void TCellTexts::SetColumnCount(int cols) {
  FNumbers.assign(std::size_t(std::max(cols, 0)), {});
  FTexts.assign(std::size_t(std::max(cols, 0)), {});
}

QString TCellTexts::Text(const xlr::TCellValue& value, int col) {
  // A column outside the count set by SetColumnCount is converted without a cache.
  if (col < 0 || std::size_t(col) >= FNumbers.size()) return xGetVal(value, FDecimal);
  if (value.IsString() && value.FString.RTFRunCount() == 0) {
    // A plain text is looked up by its characters before a new copy is made.
    const std::u16string& t = value.FString.Value();
    // Four characters at a time: the hash only picks the slot.
    const char16_t* p = t.data();
    size_t left = t.size();
    // The hash only picks a slot; a match is confirmed by the full comparison below, so collisions
    // cost speed, not correctness.
    uint64_t h = uint64_t(left) * 0x9E3779B97F4A7C15ull;
    for (; left >= 4; left -= 4, p += 4) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      h = (h ^ w) * 0xff51afd7ed558ccdull;
    }
    for (; left > 0; --left, ++p) h = (h ^ *p) * 0x100000001B3ull;
    h ^= h >> 32;
    // Each slot holds one text per column, and a new text in a taken slot replaces the old one.
    QString& cached = FTexts[std::size_t(col)][(h ^ (h >> 16)) & (kSlots - 1)].Text;
    const bool same = !cached.isNull() && std::size_t(cached.size()) == t.size() &&
                      std::memcmp(cached.constData(), t.data(), t.size() * 2) == 0;
    // The returned QString shares the cached text's data through Qt's implicit sharing.
    if (!same) cached = xGetVal(value, FDecimal);
    return cached;
  }
  if (!value.IsNumber()) return xGetVal(value, FDecimal);
  uint64_t bits;
  std::memcpy(&bits, &value.FNumber, sizeof bits);
  TSlot& slot = FNumbers[std::size_t(col)][(bits ^ (bits >> 29) ^ (bits >> 47)) & (kSlots - 1)];
  // Used tells an empty slot apart from 0.0, whose bits are also zero. Values are keyed by exact
  // bits, so 0.0 and -0.0 get separate entries.
  if (!slot.Used || slot.Bits != bits) {
    slot.Text = xGetVal(value, FDecimal);
    slot.Bits = bits;
    slot.Used = true;
  }
  return slot.Text;
}

}  // namespace qv
