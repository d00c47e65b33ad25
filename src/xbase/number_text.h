// Numbers as text the way xBase stores them in N fields: right-aligned ASCII with a fixed number
// of decimals, rounded half away from zero, and asterisks when the value does not fit.
#pragma once

#include <string>
#include <string_view>

namespace xbase {

// Rounds half away from zero at dec decimals, forgiving the representation error of binary
// doubles (2.675 rounds to 2.68 as it does in xBase).
double roundHalfAway(double value, int dec);

// Writes value into exactly width characters at out. Returns false (and fills with '*') when
// the value needs more room than width.
bool formatFixed(double value, int width, int dec, char* out);
std::string formatFixed(double value, int width, int dec);

// Reads the text of an N field: leading and trailing blanks, an optional sign, digits, an
// optional decimal point. Blanks alone, or text that is not a number, read as 0.
double parseNumber(std::string_view text);

}  // namespace xbase
