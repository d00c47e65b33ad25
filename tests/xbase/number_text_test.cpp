#include "xbase/number_text.h"

#include <gtest/gtest.h>

namespace {

TEST(NumberText, FormatsAsNumericFieldsStoreThem) {
  struct Case {
    double value;
    int width, dec;
    const char* text;
  } cases[] = {
      {12345, 6, 0, " 12345"},       {-18765.44, 12, 2, "   -18765.44"},
      {2.675, 10, 2, "      2.68"},  {-2.675, 10, 2, "     -2.68"},
      {0.5, 3, 0, "  1"},            {1.005, 6, 2, "  1.01"},
      {-0.001, 6, 2, "  0.00"},      {999999, 6, 0, "999999"},
      {1000000, 6, 0, "******"},     {-99999, 6, 0, "-99999"},
      {-100000, 6, 0, "******"},     {123.456, 10, 2, "    123.46"},
  };
  for (const auto& c : cases) EXPECT_EQ(xbase::formatFixed(c.value, c.width, c.dec), c.text) << c.value;
}

TEST(NumberText, ParsesFieldText) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"   -18765.44", -18765.44}, {"      ", 0}, {" 12345", 12345}, {"0.10", 0.1},
      {"******", 0},              {"  +7.5", 7.5}, {"12 34", 12},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(xbase::parseNumber(c.text), c.value) << c.text;
}

// A double holds 15 to 17 significant digits: a number read from a text with more decimals, or
// one computed, prints those digits and zeros after them, never the digits of its binary
// fraction; whole numbers of 15 digits and more keep their value.
TEST(NumberText, DigitsPastTheDoublesPrecisionAreZeros) {
  struct Case {
    const char* text;  // read as a field or VAL reads it
    int width, dec;
    const char* printed;
  } cases[] = {
      {"10.000000000000000000001", 23, 20, "10.00000000000000000000"},
      {"0.1234567890123456789", 21, 19, "0.1234567890123456800"},
      {"123456789.123456789123", 22, 12, "123456789.123456790000"},
      {"-123456789.123456789", 20, 9, "-123456789.123456790"},
      {"1180591620717411303424", 25, 0, "   1180591620717411300000"},
      {"999999999999999", 16, 0, " 999999999999999"},
      {"4503599627370497", 18, 1, "4503599627370497.0"},
      {"12345678901234567890", 23, 2, "12345678901234567000.00"},
      {"0.000000000000000000012345", 25, 20, "   0.00000000000000000001"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(xbase::formatFixed(xbase::parseNumber(c.text), c.width, c.dec), c.printed) << c.text;
  EXPECT_EQ(xbase::formatFixed(1.0 / 3, 22, 20), "0.33333333333333330000");
  EXPECT_EQ(xbase::formatFixed(-2.0 / 3, 23, 20), "-0.66666666666666660000");
}

}  // namespace
