// Numbers written in the configuration, in ticket form lines and in the other texts the
// installation keeps, read as the start-up reads them.
#pragma once

#include <string>

namespace common {

// Leading blanks skipped, digits up to the first character that cannot belong to a number, 0
// without digits. decimals, when given, receives the count of digits after the point.
double configNumber(const std::string& text, int* decimals = nullptr);

}  // namespace common
