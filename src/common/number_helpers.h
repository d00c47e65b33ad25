// Money rounding and the small number helpers of tickets and reports.
#pragma once

#include <string>
#include <string_view>

namespace common {

// XROUND: rounds symmetrically about zero at decimals. With generous ("Y", CDECCOR) a
// fraction from 0.499999 up rounds up, absorbing representation error; otherwise only a
// fraction above one half rounds up (one half itself goes down).
double xround(double value, int decimals, bool generous);

// STANG: to a multiple of 0.25 by the fraction's band; negative values are returned unchanged.
double stang(double value);

// ZERO: the whole part as digits with leading zeros, cut to the rightmost width characters.
std::string zeroPadded(double value, int width);

// SPLIT: field n (from 1) of a separated list, "" when there are fewer fields.
std::string splitField(std::string_view text, long n, char separator);
// The numeric reading of a field in SPLIT's mode "N".
double splitNumber(std::string_view field, int* decimals = nullptr);

// DISC: the total discount that the discount text describes on amount.
double discount(double amount, std::string_view text, bool roundPercentages, bool generous);

}  // namespace common
