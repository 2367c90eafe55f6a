/*
 * Tests the RK packing of numbers: GetValue decodes fixed 32-bit values, EncodeRK accepts a double
 * only when its packed form decodes back to that very double, and a sweep over two-decimal numbers
 * checks that rule. The constructor throws on a value EncodeRK refuses.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "BiffBodyBuilder.h"
#include "xlr/model/RKRecord.h"

using namespace xlr;

namespace {

TEST(RKRecordTest, Decode) {
  struct Case { uint32_t rk; double value; };
  // Bit 0 divides by 100 (0x3FF00000 is 1.0, 0x3FF00001 is 0.01). Bit 1 marks a signed integer in
  // the top 30 bits, so 0x80000002 shifts to -536870912.
  for (Case c : {Case{0x3FF00000, 1.0}, Case{7, 0.01}, Case{0xFFFFFFFE, -1.0}, Case{0x3FF00001, 0.01},
                 Case{0x1D6F3456, 123456789.0}, Case{0x40C81C80, 12345.0}, Case{0x80000002, -536870912.0}}) {
    EXPECT_EQ(TRKRecord::GetValue(c.rk), c.value) << std::hex << c.rk;
  }
}

TEST(RKRecordTest, EncodeKeepsOnlyExactRoundTrips) {
  struct Case { double value; bool ok; uint32_t rk; };
  const double inf = std::numeric_limits<double>::infinity();
  for (Case c : {Case{1.0, true, 0x3FF00000}, Case{0.01, true, 0x3FF00001}, Case{12345.0, true, 0x40C81C80},
                 Case{123456789.0, true, 0x1D6F3456}, Case{-1.0, true, 0xBFF00000}, Case{-0.0, true, 0},
                 Case{536870911.0 * 4, false, 0}, Case{3.14159, false, 0},
                 // scaled by 100 it rounds to a whole number that decodes as -999.95
                 Case{-999.9499999999999, false, 0},
                 // hundredths whose double times 100 is no whole number, yet decodes exactly
                 Case{616.9, true, 0x40EE1F41}, Case{-616.9, true, 0xC0EE1F41}, Case{0.07, true, 0x401C0001},
                 Case{5368709.11, true, 0x7FFFFFFF}, Case{616.95, true, 0x40EE1FE1}, Case{0.443, false, 0}, Case{inf, false, 0}, Case{std::nan(""), false, 0},
                 Case{1e301, false, 0}}) {
    uint32_t rk = 0;
    ASSERT_EQ(TRKRecord::EncodeRK(c.value, rk), c.ok) << c.value;
    if (c.ok) {
      EXPECT_EQ(rk, c.rk) << c.value;
      EXPECT_EQ(TRKRecord::GetValue(rk), c.value);
    }
  }
  EXPECT_THROW(TRKRecord(3.14159), EXlrCoreException);
}

TEST(RKRecordTest, EveryAcceptedValueDecodesToItself) {
  // Numbers with two decimals, as prices are: either exact RK or refused.
  for (int64_t cents = -200000; cents <= 200000; cents += 7) {
    // Every third value gets 1e-12 added, so it is off its hundredth. The sweep only requires that
    // whatever EncodeRK accepts decodes to itself.
    double x = static_cast<double>(cents) / 100 + (cents % 3 == 0 ? 1e-12 : 0);
    uint32_t rk;
    if (TRKRecord::EncodeRK(x, rk)) {
      ASSERT_EQ(TRKRecord::GetValue(rk), x) << x;
    }
  }
}

}  // namespace
