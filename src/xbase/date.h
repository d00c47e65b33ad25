// Calendar dates as Julian day numbers, the representation xBase runtimes use; 0 is the empty
// date. Only the proleptic Gregorian calendar from year 1 to 9999 is accepted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace xbase {

using JulianDay = int32_t;
constexpr JulianDay kEmptyDate = 0;

// 0 when the year, month or day is out of range (30 February included).
JulianDay julianFromYmd(int year, int month, int day);
void ymdFromJulian(JulianDay jd, int& year, int& month, int& day);

// "yyyymmdd" as stored in a D field; blanks or an invalid date give the empty date.
JulianDay julianFromDtos(std::string_view text);
// "yyyymmdd", or eight blanks for the empty date.
std::string dtos(JulianDay jd);

}  // namespace xbase
