// Serial dates. A date-time value (TDateTime) counts days since 1899-12-30 with
// the time of day as the fraction; a workbook serial counts from 1900-01-00
// (with the non-existent 1900-02-29) or, in the 1904 system, from 1904-01-01.
#pragma once

#include <cstdint>
#include <string_view>

namespace xlr {

struct TXlrDateTime {
  static constexpr double MinDateTime = -657435;   // 0100-01-01
  static constexpr double MaxDateTime = 2958466;   // 10000-01-01, excluded

  // direction -1 converts date-times to serials, +1 serials to date-times.
  static bool IsDateInvalid(bool dates1904, int32_t direction, double x);
  // Date-time -> workbook serial; XlrErr 5 ("Date") out of range.
  static double ToOADate(bool dates1904, double x);
  // With shiftFromZero the whole of January/February 1900 (0 < x) is shifted,
  // time-only values included.
  static double ToOADate(bool dates1904, double x, bool shiftFromZero);
  // ISO-8601 date, date-time (optional fractions, a zone suffix is ignored) or
  // time of day; "" gives 0. A time of day gives the fraction of a day in both
  // systems. Malformed text raises XlrErr 1.
  static double FromISO8601Local(std::u16string_view text, bool dates1904);

  // Calendar helpers (proleptic Gregorian).
  static double EncodeDateTime(int32_t year, int32_t month, int32_t day, int32_t hour = 0, int32_t minute = 0,
                               double second = 0);
  struct TDecoded {
    int32_t Year, Month, Day, Hour, Minute, Second, Millisecond;
    int32_t DayOfWeek;  // 0 = Sunday
  };
  static TDecoded DecodeDateTime(double dateTime);
};

}  // namespace xlr
