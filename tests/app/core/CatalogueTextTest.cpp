/*
 * Checks the catalogue's text helpers: FloatToText with a dot or a comma as decimal separator,
 * ParseNumberText on good and bad input, trimming, the blank test and AltoBasso captions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "app/core/catalogue/CatalogueText.h"

using namespace qv;

TEST(CatalogueText, FloatToTextInCAndItalianForms) {
  // The cases keep plain notation up to 15 digits; from 1e15, and at 1.23e-7, they use an "E" with
  // no plus sign and no leading zeros.
  struct Case { double x; const char* dot; const char* comma; } cases[] = {
      {0, "0", "0"},
      {1, "1", "1"},
      {-2.5, "-2.5", "-2,5"},
      {1234567.25, "1234567.25", "1234567,25"},  // no thousands separators
      {0.1 + 0.2, "0.3", "0,3"},                 // 15 significant digits
      {1.0 / 3, "0.333333333333333", "0,333333333333333"},
      {123456789012345.0, "123456789012345", "123456789012345"},
      {1e15, "1E15", "1E15"},
      {1.5e20, "1.5E20", "1,5E20"},
      {0.0001, "0.0001", "0,0001"},
      {0.00001, "0.00001", "0,00001"},
      {1.23e-7, "1.23E-7", "1,23E-7"},
      {45000.5, "45000.5", "45000,5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FloatToText(c.x, u'.'), QString::fromUtf8(c.dot)) << c.x;
    EXPECT_EQ(FloatToText(c.x, u','), QString::fromUtf8(c.comma)) << c.x;
  }
}

TEST(CatalogueText, FloatToTextHoldsFifteenDigitsRoundedOnce) {
  // Whatever way the digits are found, the text is the number rounded once to 15
  // significant digits: it reads back as the 15-digit form of x does.
  std::mt19937_64 random(20261212);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int i = 0; i < 200000; ++i) {
    double x;
    switch (i % 7) {
      case 0: {  // any finite double
        const uint64_t bits = random();
        std::memcpy(&x, &bits, sizeof x);
        // continue skips the whole iteration, so NaN, infinities and zero are never checked here.
        if (!std::isfinite(x) || x == 0) continue;
        break;
      }
      case 1: x = std::round(unit(random) * 1e7) / 100; break;            // prices
      case 2: x = std::round(unit(random) * 1e15) * (i % 2 ? 1 : -1); break;  // integers
      case 3: x = unit(random) * std::pow(10.0, int(random() % 40) - 20); break;
      case 4: x = std::round(unit(random) * 1e9) / 10000; break;          // four decimals
      case 5: x = double(random() % 4000) * 0.25 - 500; break;              // quarters
      default: x = (unit(random) + unit(random)) * 1000; break;            // long fractions
    }
    char want[40];
    // "%.14e" prints one digit before the point and 14 after, so the number is rounded once to 15
    // significant digits.
    std::snprintf(want, sizeof want, "%.14e", x);
    const QByteArray got = FloatToText(x, u'.').toUtf8();
    // Both texts are read back with strtod, so the check is on the value and not on the form of
    // the text.
    ASSERT_EQ(std::strtod(got.constData(), nullptr), std::strtod(want, nullptr)) << want << " " << got.constData();
  }
}

TEST(CatalogueText, ParseNumberTakesCommaAndDot) {
  struct Case { const char* text; double value; } good[] = {
      {"10", 10}, {" 15.5 ", 15.5}, {"15,5", 15.5}, {"-3", -3}, {"+4", 4}, {"1E3", 1000}, {".5", 0.5}, {"2,", 2},
  };
  for (const auto& c : good) EXPECT_DOUBLE_EQ(ParseNumberText(QString::fromUtf8(c.text)), c.value) << c.text;
  // A lone sign or comma, two dots, units, words and a mix of comma and dot all give NaN.
  for (const char* bad : {"", "-", "abc", "1.2.3", "12 kg", "inf", "nan", "1,234.5", ","})
    EXPECT_TRUE(std::isnan(ParseNumberText(QString::fromUtf8(bad)))) << bad;
}

TEST(CatalogueText, TrimAndCaption) {
  EXPECT_EQ(TrimText(QStringLiteral(" \t a b \r\n")), QStringLiteral("a b"));
  EXPECT_TRUE(IsBlankText(QStringLiteral(" \t")));
  EXPECT_FALSE(IsBlankText(QStringLiteral(" x")));
  // AltoBasso drops surrounding blanks and a leading "#" or "!", and leaves other names as they
  // are.
  EXPECT_EQ(AltoBasso(QStringLiteral(" #Peso ")), QStringLiteral("Peso"));
  EXPECT_EQ(AltoBasso(QStringLiteral("!Foto")), QStringLiteral("Foto"));
  EXPECT_EQ(AltoBasso(QStringLiteral("Prezzo")), QStringLiteral("Prezzo"));
}
