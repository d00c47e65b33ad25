/*
 * Registers the date and time functions of stored expressions: the current date and time read from
 * the runtime's clock, conversions between dates and text, and the parts, weekday and names of a
 * date. An empty date gives 0 for its numeric parts and empty text for its names.
 */
#include <cstdio>

#include "xbase/function_args.h"
#include "xbase/std_functions.h"

namespace xbase {

namespace {
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// which selects the part: 0 year, 1 month, any other value the day.
int part(JulianDay d, int which) {
  if (d == kEmptyDate) return 0;
  int y, m, dd;
  ymdFromJulian(d, y, m, dd);
  return which == 0 ? y : (which == 1 ? m : dd);
}
// 1 for Sunday .. 7 for Saturday.
int dayOfWeek(JulianDay d) { return d == kEmptyDate ? 0 : static_cast<int>((d + 1) % 7) + 1; }
}  // namespace

void registerDateFunctions(Runtime& rt) {
  defineFunction(rt, "DATE", [](FunctionArgs& a) {
    platform::LocalTime t = a.rt().clock().now();
    return Value::date(julianFromYmd(t.year, t.month, t.day));
  });
  defineFunction(rt, "TIME", [](FunctionArgs& a) {
    platform::LocalTime t = a.rt().clock().now();
    char buf[16];
    // %02d pads each part to two digits, so 9:05:07 becomes 09:05:07.
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return Value::text(buf);
  });
  // How the text is read depends on the runtime's settings.
  defineFunction(rt, "CTOD", [](FunctionArgs& a) { return Value::date(textToDate(a.text(0), a.rt().settings())); });
  defineFunction(rt, "DTOC", [](FunctionArgs& a) { return Value::text(dateToText(a.date(0))); });
  defineFunction(rt, "DTOS", [](FunctionArgs& a) { return Value::text(dtos(a.date(0))); });
  defineFunction(rt, "STOD", [](FunctionArgs& a) { return Value::date(julianFromDtos(a.text(0))); });
  // YEAR gets width 5, and MONTH, DAY and DOW width 3, all with no decimals.
  defineFunction(rt, "YEAR", [](FunctionArgs& a) { return Value::number(part(a.date(0), 0), 5, 0); });
  defineFunction(rt, "MONTH", [](FunctionArgs& a) { return Value::number(part(a.date(0), 1), 3, 0); });
  defineFunction(rt, "DAY", [](FunctionArgs& a) { return Value::number(part(a.date(0), 2), 3, 0); });
  // The weekday is (d + 1) % 7 + 1, so a day number with (d + 1) % 7 == 0 gives 1 (Sunday) and one
  // with remainder 6 gives 7.
  defineFunction(rt, "DOW", [](FunctionArgs& a) { return Value::number(dayOfWeek(a.date(0)), 3, 0); });
  defineFunction(rt, "CMONTH", [](FunctionArgs& a) {
    int m = part(a.date(0), 1);
    // m is 1..12 for a real date and indexes kMonths from 0; an empty date gives 0 and so empty
    // text.
    return Value::text(m ? kMonths[m - 1] : "");
  });
  defineFunction(rt, "CDOW", [](FunctionArgs& a) {
    int d = dayOfWeek(a.date(0));
    // d is 1..7 and indexes kDays from Sunday; an empty date gives 0 and empty text.
    return Value::text(d ? kDays[d - 1] : "");
  });
}

}  // namespace xbase
