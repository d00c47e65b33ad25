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

}  // namespace
