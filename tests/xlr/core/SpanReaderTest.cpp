/*
 * Checks that TSpanReader reads little-endian values and throws on any read not wholly inside its
 * bytes, and that the UTF-8/UTF-16 converters round-trip and replace bad input.
 */
#include <gtest/gtest.h>

#include "xlr/core/SpanReader.h"
#include "xlr/core/Utf.h"

using namespace xlr;

TEST(SpanReader, ReadsLittleEndianAndRejectsReadsPastTheEnd) {
  const uint8_t data[] = {0x34, 0x12, 0x78, 0x56, 0xFF};
  TSpanReader r(data, sizeof data);
  EXPECT_EQ(r.U16(0), 0x1234);
  EXPECT_EQ(r.U32(0), 0x56781234u);
  EXPECT_EQ(r.U8(4), 0xFF);
  try {
    r.U32(2);  // start is inside, end is not
    FAIL();
  } catch (const EXlrXlsAdapterException& e) {
    EXPECT_EQ(e.ErrorCode(), TXlsErr::ErrExcelInvalid);
  }
  EXPECT_THROW(r.U8(5), EXlrXlsAdapterException);
  EXPECT_THROW(r.Bytes(SIZE_MAX, 2), EXlrXlsAdapterException);
}

TEST(Utf, RoundTripsAndReplacesInvalidSequences) {
  const std::string s = "Caf\xC3\xA9 \xF0\x9F\x98\x80";
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(s)), s);
  EXPECT_EQ(Utf8ToUtf16("a\xC3"), u"a\uFFFD");
  // These three bytes encode a lone surrogate, which is invalid UTF-8, and each byte becomes one
  // U+FFFD.
  EXPECT_EQ(Utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");
}
