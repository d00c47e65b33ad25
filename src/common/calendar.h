// Calendar helpers of printed documents: Thai month names, the date in Thai words with the
// Buddhist-era year, the first and last day of a month.
#pragma once

#include <string>

#include "xbase/date.h"

namespace common {

// The Thai name of month 1..12 (code page 874); "" for another number.
std::string monthName(int month);
// "วันที่  dd  <month>  พ.ศ.yyyy" with the year plus 543; "" for the empty date.
std::string buddhistDate(xbase::JulianDay date);
// The first and the last day of the date's month; the empty date stays empty.
xbase::JulianDay firstDay(xbase::JulianDay date);
xbase::JulianDay lastDay(xbase::JulianDay date);

}  // namespace common
