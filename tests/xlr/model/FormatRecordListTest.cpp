/*
 * Tests TFormatRecordList, which maps number format ids to format strings. Built-in ids answer
 * without any records, and records stored with SetBucket override or extend them. AddFormat finds
 * an id for a string or assigns a new one. Built-in ids 14 and 22 follow the current regional date
 * and time formats. Fmt makes a stored record from a string and an id.
 */
#include <gtest/gtest.h>

#include "BiffBodyBuilder.h"
#include "xlr/core/FormatSettings.h"
#include "xlr/model/FormatRecordList.h"

using namespace xlr;
using xlr::test::TBody;

namespace {

std::unique_ptr<TFormatRecord> Fmt(const std::u16string& s, int32_t id) { return std::make_unique<TFormatRecord>(s, id, false, u""); }

TEST(FormatRecordListTest, BuiltInAndStoredFormats) {
  TFormatRecordList list;
  list.SetBucket(Fmt(u"0.000", 164));
  list.SetBucket(Fmt(u"0.000", 170));
  // A FORMAT record read from a BIFF body stores id 3 with a string containing a euro sign,
  // replacing the built-in text for 3.
  list.SetBucket(std::make_unique<TFormatRecord>(TxBaseRecord(0x041E, TBody().u16(3).str16(u"#,##0 \u20AC", true).b)));
  struct Case { int32_t id; std::u16string text; };
  // Built-in ids 1, 13 and 49 have texts and 5 and 50 do not. Unknown or negative ids give an
  // empty string.
  for (const Case& c : {Case{0, u""}, Case{1, u"0"}, Case{5, u""}, Case{13, u"# ?\?/?\?"}, Case{49, u"@"}, Case{50, u""},
                        Case{-1, u""}, Case{164, u"0.000"}, Case{170, u"0.000"}, Case{3, u"#,##0 \u20AC"}, Case{165, u""}}) {
    EXPECT_EQ(list.Format(c.id), c.text) << c.id;
  }
  // With the same string under both 164 and 170, the dictionary keeps the id stored last.
  EXPECT_EQ(list.RecordDictionary.at(u"0.000"), 170);
  // The count is one past the highest id, 170, not the number of records.
  EXPECT_EQ(list.Get_Count(), 171);
  EXPECT_EQ(list.StartFmt, 3);
}

TEST(FormatRecordListTest, HugeIdsCostNothingAndMissingIdsAreInvalid) {
  TFormatRecordList list;
  list.SetBucket(Fmt(u"x", 2000000000));
  EXPECT_EQ(list.Format(2000000000), u"x");
  // Id 7 holds no record, so Get_Item throws instead of returning nothing.
  EXPECT_THROW(list.Get_Item(7), EXlrXlsAdapterException);
  EXPECT_THROW(Fmt(u"x", -1), EXlrXlsAdapterException);
}

TEST(FormatRecordListTest, AddFormat) {
  TFormatRecordList low;
  low.SetBucket(Fmt(u"a", 100));
  // A new string gets the larger of 164 and one past the highest id. That is 164 here, since 100
  // is lower, and 201 below, where the highest is 200. Existing and built-in strings return their
  // own ids: "0.00%" is 10 and the empty string is 0.
  EXPECT_EQ(low.AddFormat(u"new"), 164);
  EXPECT_EQ(low.AddFormat(u"a"), 100);
  EXPECT_EQ(low.AddFormat(u"0.00%"), 10);
  EXPECT_EQ(low.AddFormat(u""), 0);
  TFormatRecordList high;
  high.SetBucket(Fmt(u"b", 200));
  EXPECT_EQ(high.AddFormat(u"new"), 201);
}

TEST(FormatRecordListTest, LongFormatStrings) {
  // 255 characters is the longest string accepted. 256 throws ErrInvalidFormatStringLength unless
  // the record is made with true and a file name.
  std::u16string ok(255, u'0'), tooLong(256, u'0');
  EXPECT_NO_THROW(Fmt(ok, 164));
  try {
    Fmt(tooLong, 164);
    ADD_FAILURE();
  } catch (const EXlrXlsAdapterException& e) {
    EXPECT_EQ(e.ErrorCode(), TXlsErr::ErrInvalidFormatStringLength);
  }
  EXPECT_NO_THROW(TFormatRecord(tooLong, 164, true, u"f.xls"));
}

TEST(FormatRecordListTest, RegionalFormats) {
  struct Case { std::u16string shortDate, longTime, date, dateTime; };
  // Ids 14 and 22 are built from ShortDateFormat and LongTimeFormat. MM becomes mm and HH becomes
  // hh. '.' and '-' are escaped with a backslash while '/' is not. Seconds and tt are dropped from
  // the time, and an empty short date falls back to mm/dd/yyyy.
  for (const Case& c : {Case{u"dd.MM.yyyy", u"HH:mm:ss", u"dd\\.mm\\.yyyy", u"dd\\.mm\\.yyyy hh:mm"},
                        Case{u"M/d/yyyy", u"h:mm:ss tt", u"m/d/yyyy", u"m/d/yyyy h:mm"},
                        Case{u"yyyy-MM-dd", u"H.mm.ss", u"yyyy\\-mm\\-dd", u"yyyy\\-mm\\-dd h\\.mm"},
                        Case{u"d/M/yy", u"", u"d/m/yy", u"d/m/yy hhmm"}, Case{u"", u"h", u"mm/dd/yyyy", u"mm/dd/yyyy hmm"}}) {
    TFormatSettings s;
    s.ShortDateFormat = c.shortDate;
    s.LongTimeFormat = c.longTime;
    // Makes s current for this iteration only.
    TScopedCurrentFormat scope(TXlrFormatSettings(u"xx-XX", s));
    TFormatRecordList list;
    EXPECT_EQ(list.Format(14), c.date);
    EXPECT_EQ(list.Format(22), c.dateTime);
  }
}

}  // namespace
