/*
 * Converts between calendar dates, date-time values counted from 1899-12-30, and workbook serials
 * in the 1900 and 1904 systems, and parses ISO-8601 text. daysFromCivil and civilFromDays map
 * proleptic Gregorian dates to day counts from 1970-01-01 and back. Epoch moves those counts to
 * the date-time origin. FromISO8601Local reads the text with IsoReader, builds a date-time with
 * EncodeDateTime, and passes it through ToOADate for the workbook's system.
 */
#include "xlr/model/XlrDateTime.h"

#include <cmath>
#include <string>

#include "xlr/core/Convert.h"
#include "xlr/core/XlrMessages.h"

namespace xlr {

namespace {

// Days since 1970-01-01 of a civil date (H. Hinnant's algorithm).
constexpr int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Years start in March here, so January and February belong to the previous year and a leap day
  // falls at the end of a year.
  y -= m <= 2;
  // Rounds down for negative years, since integer division truncates toward zero.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Day of the year counted from 1 March: for 1 March, m=3 gives (0+2)/5=0, so doy=0.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void civilFromDays(int64_t z, int32_t& y, int32_t& m, int32_t& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = int32_t(doy - (153 * mp + 2) / 5 + 1);
  m = int32_t(mp < 10 ? mp + 3 : mp - 9);
  y = int32_t(yoe + era * 400 + (m <= 2));
}

// -25569: the day before 1899-12-31, counted from 1970-01-01.
constexpr int64_t Epoch = daysFromCivil(1899, 12, 30);

bool isLeap(int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int32_t daysInMonth(int32_t y, int32_t m) {
  static constexpr int32_t dm[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // m must be 1..12; the only caller checks it first.
  return m == 2 && isLeap(y) ? 29 : dm[m - 1];
}

[[noreturn]] void invalid(std::u16string_view text) {
  TXlrMessages::ThrowException(TXlrErr::ErrInvalidCellValue, {QuotedText(text)});
}

class IsoReader {
public:
  explicit IsoReader(std::u16string_view t) : text(t) {}
  bool atEnd() const { return pos >= text.size(); }
  char16_t peek() const { return atEnd() ? u'\0' : text[pos]; }
  bool eat(char16_t c) {
    if (peek() != c) return false;
    ++pos;
    return true;
  }
  // Exactly n digits.
  bool digits(int n, int32_t& v) {
    v = 0;
    for (int i = 0; i < n; ++i) {
      const char16_t c = peek();
      if (c < u'0' || c > u'9') return false;
      v = v * 10 + (c - u'0');
      ++pos;
    }
    return true;
  }
  // hh:mm[:ss[.fff]] as a fraction of a day.
  bool time(double& fraction) {
    int32_t h, mi, s = 0;
    double frac = 0;
    // s starts at 0, so "hh:mm" means zero seconds. "12:30" gives (43200+1800)/86400 ≈ 0.5208.
    if (!digits(2, h) || !eat(u':') || !digits(2, mi)) return false;
    if (eat(u':')) {
      if (!digits(2, s)) return false;
      if (eat(u'.') || eat(u',')) {
        double scale = 0.1;
        bool any = false;
        while (peek() >= u'0' && peek() <= u'9') {
          frac += (peek() - u'0') * scale;
          scale /= 10;
          ++pos;
          any = true;
        }
        if (!any) return false;
      }
    }
    // Ranges are checked after reading, so "24:00" and "12:60" fail.
    if (h > 23 || mi > 59 || s > 59) return false;
    fraction = (h * 3600.0 + mi * 60.0 + s + frac) / 86400.0;
    return true;
  }
  // "Z" or +hh[:mm] / -hh[:mm]: accepted and ignored, the value stays as written.
  bool zone() {
    if (atEnd()) return true;
    if (eat(u'Z') || eat(u'z')) return atEnd();
    if (!eat(u'+') && !eat(u'-')) return false;
    int32_t h, m;
    if (!digits(2, h)) return false;
    if (eat(u':')) {
      if (!digits(2, m)) return false;
    } else if (!atEnd() && !digits(2, m)) {
      return false;
    }
    return atEnd() && h <= 23;
  }

  std::u16string_view text;
  size_t pos = 0;
};

}  // namespace

bool TXlrDateTime::IsDateInvalid(bool dates1904, int32_t direction, double x) {
  // A quick rejection: NaN, or anything more than 2924 days outside the date-time range.
  if (std::isnan(x) || x > MaxDateTime + 2924 || x < MinDateTime - 2924) return true;
  double shifted;
  if (dates1904) shifted = x + direction * 1462.0;
  else shifted = x < 60 ? x + direction : x;
  return !(shifted > MinDateTime && shifted < MaxDateTime);
}

double TXlrDateTime::ToOADate(bool dates1904, double x) { return ToOADate(dates1904, x, false); }

double TXlrDateTime::ToOADate(bool dates1904, double x, bool shiftFromZero) {
  if (IsDateInvalid(dates1904, -1, x))
    TXlrMessages::ThrowException(TXlrErr::ErrInvalidValue,
                                 {std::u16string(u"Date"), x, int64_t(MinDateTime), int64_t(MaxDateTime)});
  // 1462 is the date-time of 1904-01-01, so that date becomes serial 0.
  if (dates1904) return x - 1462;
  // Serials of January and February 1900 are one less: the 1900 system counts
  // a 29 February 1900. 1900-02-28 is date-time 60, 1900-03-01 is 61.
  const double low = shiftFromZero ? 0 : 1;
  // Date-time 2 (1900-01-01) becomes serial 1, and 60.5 becomes 59.5. With shiftFromZero, 0.5
  // becomes -0.5.
  if (x > low && x < 61) return x - 1;
  return x;
}

double TXlrDateTime::EncodeDateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                                    double second) {
  const double days = double(daysFromCivil(year, month, day) - Epoch);
  const double time = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
  // Before the epoch the time is subtracted, so the fraction moves away from zero: day -1 at 06:00
  // gives -1.25. DecodeDateTime reads values the same way.
  return days >= 0 ? days + time : days - time;
}

TXlrDateTime::TDecoded TXlrDateTime::DecodeDateTime(double dateTime) {
  TDecoded r{};
  // trunc and fabs split a negative value the way EncodeDateTime builds it.
  double days = std::trunc(dateTime);
  double time = std::fabs(dateTime - days);
  int64_t ms = std::llround(time * 86400000.0);
  // Rounding can reach a whole day: 0.9999999999 rounds to 86400000 ms, which carries to day 1 at
  // 00:00, away from zero.
  if (ms >= 86400000) {
    ms -= 86400000;
    days += dateTime < 0 ? -1 : 1;
  }
  civilFromDays(int64_t(days) + Epoch, r.Year, r.Month, r.Day);
  const int64_t wd = (int64_t(days) + Epoch + 4) % 7;  // 1970-01-01 was a Thursday
  // % can give a negative result for dates before 1970, so it is brought back into 0..6.
  r.DayOfWeek = int32_t(wd < 0 ? wd + 7 : wd);
  r.Hour = int32_t(ms / 3600000);
  r.Minute = int32_t(ms / 60000 % 60);
  r.Second = int32_t(ms / 1000 % 60);
  r.Millisecond = int32_t(ms % 1000);
  return r;
}

double TXlrDateTime::FromISO8601Local(std::u16string_view text, bool dates1904) {
  if (text.empty()) return 0;
  IsoReader rd(text);
  // Text with no "-" is read as a time of day only.
  if (text.find(u'-') == std::u16string_view::npos) {
    double fraction;
    if (!rd.time(fraction) || !rd.zone()) invalid(text);
    // A time of day is returned as a plain fraction and does not go through ToOADate.
    return fraction;
  }
  int32_t y, m, d;
  if (!rd.digits(4, y) || !rd.eat(u'-') || !rd.digits(2, m) || !rd.eat(u'-') || !rd.digits(2, d)) invalid(text);
  // The day is checked against the month's length, so "2023-02-29" is refused.
  if (y < 1 || m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m)) invalid(text);
  double fraction = 0;
  if (rd.eat(u'T') || rd.eat(u't') || rd.eat(u' ')) {
    if (!rd.time(fraction)) invalid(text);
  }
  if (!rd.zone()) invalid(text);
  // Passing the fraction as seconds keeps its sub-second part.
  return ToOADate(dates1904, EncodeDateTime(y, m, d, 0, 0, fraction * 86400.0));
}

}  // namespace xlr
