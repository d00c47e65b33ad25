/*
 * Gives Thai month names and Buddhist-era date texts from Julian day numbers, plus the first and
 * last day of a month. The empty date passes through as "" or unchanged.
 */
#include "common/calendar.h"

#include <cstdio>

#include "common/thai_text.h"

namespace common {

std::string monthName(int month) {
  static const char* const kNames[] = {"มกราคม", "กุมภาพันธ์", "มีนาคม",  "เมษายน",  "พฤษภาคม",   "มิถุนายน",
                                       "กรกฎาคม", "สิงหาคม",   "กันยายน", "ตุลาคม", "พฤศจิกายน", "ธันวาคม"};
  if (month < 1 || month > 12) return "";
  return thai(kNames[month - 1]);
}

std::string buddhistDate(xbase::JulianDay date) {
  if (date == xbase::kEmptyDate) return "";
  int y, m, d;
  xbase::ymdFromJulian(date, y, m, d);
  char day[8], year[8];
  std::snprintf(day, sizeof day, "%02d", d);
  // The year is shifted by 543 and kept to four digits, so 2024 prints as 2567. The day is padded,
  // so 5 prints as "05".
  std::snprintf(year, sizeof year, "%04d", (y + 543) % 10000);
  return thai("วันที่") + "  " + day + "  " + monthName(m) + "  " + thai("พ.ศ.") + year;
}

xbase::JulianDay firstDay(xbase::JulianDay date) {
  if (date == xbase::kEmptyDate) return date;
  int y, m, d;
  xbase::ymdFromJulian(date, y, m, d);
  return xbase::julianFromYmd(y, m, 1);
}

xbase::JulianDay lastDay(xbase::JulianDay date) {
  if (date == xbase::kEmptyDate) return date;
  int y, m, d;
  xbase::ymdFromJulian(date, y, m, d);
  // December rolls over to January of the next year. The day before the next month's first day is
  // the last day, so February 2024 gives the 29th.
  xbase::JulianDay next = m == 12 ? xbase::julianFromYmd(y + 1, 1, 1) : xbase::julianFromYmd(y, m + 1, 1);
  // A next-month start of 0 yields the empty date rather than day -1.
  return next ? next - 1 : xbase::kEmptyDate;
}

}  // namespace common
