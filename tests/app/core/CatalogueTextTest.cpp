#include <gtest/gtest.h>

#include <cmath>

#include "app/core/catalogue/CatalogueText.h"

using namespace qv;

TEST(CatalogueText, FloatToTextInCAndItalianForms) {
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

TEST(CatalogueText, ParseNumberTakesCommaAndDot) {
  struct Case { const char* text; double value; } good[] = {
      {"10", 10}, {" 15.5 ", 15.5}, {"15,5", 15.5}, {"-3", -3}, {"+4", 4}, {"1E3", 1000}, {".5", 0.5}, {"2,", 2},
  };
  for (const auto& c : good) EXPECT_DOUBLE_EQ(ParseNumberText(QString::fromUtf8(c.text)), c.value) << c.text;
  for (const char* bad : {"", "-", "abc", "1.2.3", "12 kg", "inf", "nan", "1,234.5", ","})
    EXPECT_TRUE(std::isnan(ParseNumberText(QString::fromUtf8(bad)))) << bad;
}

TEST(CatalogueText, TrimAndCaption) {
  EXPECT_EQ(TrimText(QStringLiteral(" \t a b \r\n")), QStringLiteral("a b"));
  EXPECT_TRUE(IsBlankText(QStringLiteral(" \t")));
  EXPECT_FALSE(IsBlankText(QStringLiteral(" x")));
  EXPECT_EQ(AltoBasso(QStringLiteral(" #Peso ")), QStringLiteral("Peso"));
  EXPECT_EQ(AltoBasso(QStringLiteral("!Foto")), QStringLiteral("Foto"));
  EXPECT_EQ(AltoBasso(QStringLiteral("Prezzo")), QStringLiteral("Prezzo"));
}
