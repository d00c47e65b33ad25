/*
 * Converts between calendar dates, Julian day numbers and the eight-digit YYYYMMDD text of dtos.
 * Any input that is not a real date becomes kEmptyDate.
 */
#include "xbase/date.h"

namespace xbase {

namespace {
bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int daysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be 1..12 because it indexes the table; julianFromYmd checks it first.
  return m == 2 && leap(y) ? 29 : kDays[m - 1];
}
}  // namespace

JulianDay julianFromYmd(int year, int month, int day) {
  // An impossible date such as 30 February, or year 0, gives kEmptyDate rather than rolling over.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > daysInMonth(year, month))
    return kEmptyDate;
  // Fliegel and Van Flandern's conversion.
  int a = (14 - month) / 12;
  int y = year + 4800 - a;
  int m = month + 12 * a - 3;
  // Example, 1 January 2000: a = 1, y = 6799, m = 10. Then 1 + 306 + 2481635 + 1699 - 67 + 16 -
  // 32045 = 2451545.
  return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

void ymdFromJulian(JulianDay jd, int& year, int& month, int& day) {
  // Days outside 1 January of year 1 .. 31 December 9999 have no calendar date here (and the
  // conversion would overflow near the top of the range, as an open end of a range does).
  constexpr JulianDay kLastDay = 5373484;
  if (jd <= 0 || jd > kLastDay) {
    year = month = day = 0;
    return;
  }
  int a = jd + 32044;
  int b = (4 * a + 3) / 146097;
  int c = a - 146097 * b / 4;
  int d = (4 * c + 3) / 1461;
  int e = c - 1461 * d / 4;
  int m = (5 * e + 2) / 153;
  day = e - (153 * m + 2) / 5 + 1;
  month = m + 3 - 12 * (m / 10);
  year = 100 * b + d - 4800 + m / 10;
}

JulianDay julianFromDtos(std::string_view text) {
  // Fewer than eight characters, or a non-digit among the first eight, gives kEmptyDate; anything
  // after the eighth character is ignored.
  if (text.size() < 8) return kEmptyDate;
  int parts[3] = {0, 0, 0};
  const int widths[3] = {4, 2, 2};
  size_t pos = 0;
  for (int p = 0; p < 3; ++p) {
    for (int i = 0; i < widths[p]; ++i, ++pos) {
      char c = text[pos];
      if (c < '0' || c > '9') return kEmptyDate;
      parts[p] = parts[p] * 10 + (c - '0');
    }
  }
  return julianFromYmd(parts[0], parts[1], parts[2]);
}

std::string dtos(JulianDay jd) {
  // An empty date gives eight blanks; a day past kLastDay comes back as 00000000.
  if (jd <= 0) return std::string(8, ' ');
  int y, m, d;
  ymdFromJulian(jd, y, m, d);
  char buf[9];
  buf[0] = static_cast<char>('0' + y / 1000);
  buf[1] = static_cast<char>('0' + y / 100 % 10);
  buf[2] = static_cast<char>('0' + y / 10 % 10);
  buf[3] = static_cast<char>('0' + y % 10);
  buf[4] = static_cast<char>('0' + m / 10);
  buf[5] = static_cast<char>('0' + m % 10);
  buf[6] = static_cast<char>('0' + d / 10);
  buf[7] = static_cast<char>('0' + d % 10);
  return std::string(buf, 8);
}

}  // namespace xbase
