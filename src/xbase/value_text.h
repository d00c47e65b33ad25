// Values as xBase shows them, and the settings that shape that: numbers in the width and
// decimals they carry, dates in the date format with the century window, text comparison with
// SET EXACT off.
#pragma once

#include <string>
#include <string_view>

#include "xbase/value.h"

namespace xbase {

struct Settings {
  int decimals = 2;      // SET DECIMALS
  int epoch = 1970;      // SET EPOCH: two-digit years fall in epoch .. epoch + 99
  bool exact = false;    // SET EXACT
};

// Width of the integer part that a number without a width of its own is shown in.
int defaultIntegerWidth(double value);
// A number as STR() without a width shows it: in its own width, or in the default one.
std::string numberToText(const Value& number);
// dd/mm/yyyy, or "  /  /    " for the empty date.
std::string dateToText(JulianDay date);
// Parses dd/mm/yyyy (one or two digits for day and month; two-digit years through the century
// window). Anything else, or a date that does not exist, gives the empty date.
JulianDay textToDate(std::string_view text, const Settings& settings);
// What the ? command prints for a value.
std::string displayText(const Value& value);

// Text comparison: with exact false, a left text equals a right text that it begins with, and
// everything equals the empty text; otherwise bytes decide, a shorter text sorting first.
int compareText(std::string_view left, std::string_view right, bool exact);

// Decimals of a number literal's text ("0.10" -> 2).
int literalDecimals(std::string_view text);

}  // namespace xbase
