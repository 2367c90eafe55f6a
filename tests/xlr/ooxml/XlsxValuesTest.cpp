/*
 * Checks TryParseInvariantDouble against std::strtod. Every accepted text must give exactly
 * strtod's double: signs, a bare leading or trailing point, exponents, surrounding spaces, and
 * more digits than a double holds. Malformed texts are refused. Exponents past the double range
 * succeed and give the signed largest finite double or zero.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>
#include <utility>

#include "xlr/core/Utf.h"
#include "xlr/ooxml/XlsxValues.h"

using namespace xlr;

// Numbers read exactly as a correctly rounding parser reads them, whatever the path.
TEST(XlsxValues, NumbersAreExact) {
  const char* texts[] = {"0",          "-0",         "1114.2",          "7415.76",         "0.1",
                         "0.3",        "123456789.123", "45461",         "-2.5",            ".5",
                         "5.",         "1e5",        "-1.5E-3",         " 7 ",             "+3.25",
                         "9007199254740993", "123456789012345678901234567890", "0.000000000000000000000001",
                         "3.14159265358979323846", "1.7976931348623157e308"};
  for (const char* t : texts) {
    // The sentinel -1 is no expected result, so a parse that reports success without writing v
    // fails the comparison.
    double v = -1;
    ASSERT_TRUE(TryParseInvariantDouble(Utf8ToUtf16(t), v)) << t;
    // operator== treats 0 and -0 as equal, so the sign of a parsed zero is not checked here.
    EXPECT_EQ(v, std::strtod(t, nullptr)) << t;
  }
  for (const char* t : {"", "-", ".", "1,5", "inf", "-nan", "0x10", "1e", "1.2.3", "abc"}) {
    double v = 0;
    EXPECT_FALSE(TryParseInvariantDouble(Utf8ToUtf16(t), v)) << t;
  }
  // Past the double range: the largest finite double with its sign, or 0.
  for (const auto& [t, expected] : {std::pair{"1e999", std::numeric_limits<double>::max()},
                                    std::pair{"-1e999", -std::numeric_limits<double>::max()},
                                    std::pair{"1e-999", 0.0}, std::pair{"-0.001e-999", 0.0}}) {
    // Starting at 1, which none of the expected values is, catches a success that leaves v
    // untouched.
    double v = 1;
    ASSERT_TRUE(TryParseInvariantDouble(Utf8ToUtf16(t), v)) << t;
    EXPECT_EQ(v, expected) << t;
  }
}
