/*
 * Tests serial dates in the 1900 and 1904 systems. TXlrDateTime::EncodeDateTime counts 28 February
 * 1900 as day 60, while a 1900-system serial counts it as 59. ToOADate turns encoded values into
 * serials and rejects values out of range, and FromISO8601Local parses written dates and times.
 * DecodeDateTime and EncodeDateTime convert between serials and calendar fields, including serials
 * before day 0.
 */
#include <gtest/gtest.h>

#include <array>
#include <limits>

#include "xlr/core/FormatSettings.h"
#include "xlr/core/Utf.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/model/XlrDateTime.h"

using namespace xlr;

namespace {
// The two values are fixed by the asserts at the start of ToOADateInBothSystems.
const double Feb28_1900 = TXlrDateTime::EncodeDateTime(1900, 2, 28);
const double Mar01_1900 = TXlrDateTime::EncodeDateTime(1900, 3, 1);
}  // namespace

TEST(XlrDateTime, ToOADateInBothSystems) {
  ASSERT_EQ(Feb28_1900, 60);
  ASSERT_EQ(Mar01_1900, 61);
  struct Case {
    bool dates1904;
    double x, serial;
  };
  // In the 1900 system only values from 1 up to 28 February drop by one, so 2 becomes 1 and 59.5
  // becomes 58.5. Values below 1 and from 1 March on stay as they are. The 1904 system subtracts
  // 1462, so 45306.5 becomes 43844.5.
  const Case cases[] = {
      {false, 0.5, 0.5},  // time only: never shifted
      {false, 1, 1},
      {false, 2, 1},  // 1900-01-01 is serial 1
      {false, 59.5, 58.5},
      {false, Feb28_1900, 59},  // not the serial of the non-existent 29 February
      {false, Feb28_1900 + 0.75, 59.75},
      {false, Mar01_1900, 61},
      {false, 45306.25, 45306.25},
      {false, -5, -5},
      {true, 1462, 0},
      {true, 45306.5, 43844.5},
      {true, Feb28_1900, 60 - 1462},
  };
  for (const auto& c : cases) EXPECT_EQ(TXlrDateTime::ToOADate(c.dates1904, c.x), c.serial) << c.dates1904 << " " << c.x;
  // With the third argument true, a time-only 0.5 comes back negated, while 28 February still
  // shifts to 59.
  EXPECT_EQ(TXlrDateTime::ToOADate(false, 0.5, true), -0.5);
  EXPECT_EQ(TXlrDateTime::ToOADate(false, Feb28_1900, true), 59);

  const TScopedCurrentFormat invariant(TXlrFormatSettings::Invariant());
  // The range is -657435 to 2958466, and NaN is rejected too. The invariant format keeps 3000000
  // free of group separators in the message.
  for (double bad : {3e6, -700000.0, std::numeric_limits<double>::quiet_NaN()}) {
    try {
      TXlrDateTime::ToOADate(false, bad);
      ADD_FAILURE() << bad;
    } catch (const EXlrCoreException& e) {
      EXPECT_EQ(e.ErrorCode(), TXlrErr::ErrInvalidValue);
      if (bad == 3e6) {
        EXPECT_EQ(e.Message(), u"Invalid value for parameter \"Date\": 3000000 is not on the range -657435 - 2958466");
      }
    }
  }
}

TEST(XlrDateTime, FromISO8601Local) {
  struct Case {
    const char16_t* text;
    bool dates1904;
    double serial;
  };
  // Empty text gives 0 and time-only text is never shifted. Dates in the 1904 system drop by 1462,
  // seconds may have fractions, and a Z or offset is ignored.
  const Case cases[] = {
      {u"", false, 0},
      {u"", true, 0},
      {u"12:00:00", false, 0.5},
      {u"12:00:00", true, 0.5},
      {u"06:00", false, 0.25},
      {u"1900-01-01", false, 1},
      {u"1900-02-28", false, 59},
      {u"1900-03-01", false, 61},
      {u"1900-03-01", true, 61 - 1462},
      {u"1904-01-01", true, 0},
      {u"2024-01-15", false, 45306},
      {u"2024-01-15T18:00:00", false, 45306.75},
      {u"2024-01-15T18:00:00.500Z", false, 45306.75 + 0.5 / 86400},
      {u"2024-01-15 06:00", true, 45306.25 - 1462},
      {u"2024-01-15T06:00:00+02:00", false, 45306.25},  // the written clock time is kept
  };
  for (const auto& c : cases)
    EXPECT_NEAR(TXlrDateTime::FromISO8601Local(c.text, c.dates1904), c.serial, 1e-9)
        << Utf16ToUtf8(c.text) << " " << c.dates1904;

  // Month and day need two digits and must form a real date, hours stay below 24, and no text may
  // trail or be cut short.
  for (const char16_t* bad : {u"2024-13-01", u"2024-02-30", u"abc", u"12:60", u"2024-01-15T", u"2024-1-5",
                              u"2024-01-15T25:00:00", u"2024-01-15 x"}) {
    try {
      TXlrDateTime::FromISO8601Local(bad, false);
      ADD_FAILURE() << Utf16ToUtf8(bad);
    } catch (const EXlrCoreException& e) {
      EXPECT_EQ(e.ErrorCode(), TXlrErr::ErrInvalidCellValue);
      EXPECT_EQ(e.Message(), u"Invalid cell value: \"" + std::u16string(bad) + u"\"");
    }
  }
}

TEST(XlrDateTime, DecodeDateTime) {
  const auto d = TXlrDateTime::DecodeDateTime(45306.75);
  // 45306.75 is Monday 15 January 2024 at 18:00, and DayOfWeek gives 1 for it.
  EXPECT_EQ((std::array{d.Year, d.Month, d.Day, d.Hour, d.Minute, d.DayOfWeek}), (std::array{2024, 1, 15, 18, 0, 1}));
  const auto before = TXlrDateTime::DecodeDateTime(-1.25);  // 1899-12-29 06:00
  // Below zero the whole part picks the day and the fraction adds time after it: -1.25 is 29
  // December 1899 at 06:00, not 28 December at 18:00.
  EXPECT_EQ((std::array{before.Year, before.Month, before.Day, before.Hour}), (std::array{1899, 12, 29, 6}));
  EXPECT_EQ(TXlrDateTime::EncodeDateTime(1899, 12, 29, 6), -1.25);
}
