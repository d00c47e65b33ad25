#include "xbase/date.h"

#include <gtest/gtest.h>

#include <climits>

#include "xbase/value_text.h"

namespace {

using namespace xbase;

// The calendar's ends convert both ways; days past them (an open end of a range is often the
// largest day there is) have no date: zeros, never a wrapped-around year.
TEST(JulianDays, TheCalendarsEndsAndDaysPastThem) {
  struct Case {
    JulianDay day;
    int year, month, day_of_month;
    const char* text;
  } cases[] = {
      {julianFromYmd(1, 1, 1), 1, 1, 1, "01/01/0001"},
      {julianFromYmd(2024, 2, 29), 2024, 2, 29, "29/02/2024"},
      {julianFromYmd(9999, 12, 31), 9999, 12, 31, "31/12/9999"},
      {julianFromYmd(9999, 12, 31) + 1, 0, 0, 0, "00/00/0000"},
      {INT_MAX, 0, 0, 0, "00/00/0000"},
      {kEmptyDate, 0, 0, 0, "  /  /    "},
      {-5, 0, 0, 0, "00/00/0000"},
  };
  for (const Case& c : cases) {
    int y = -1, m = -1, d = -1;
    ymdFromJulian(c.day, y, m, d);
    EXPECT_EQ(y, c.year) << c.day;
    EXPECT_EQ(m, c.month) << c.day;
    EXPECT_EQ(d, c.day_of_month) << c.day;
    EXPECT_EQ(dateToText(c.day), c.text) << c.day;
  }
}

}  // namespace
