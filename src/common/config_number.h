#pragma once

#include <string>

namespace common {

// Reads a number written in the configuration or a form as the start-up does: leading blanks
// skipped, digits up to the first character that cannot belong to a number, 0 without digits.
// The decimals written are stored in *decimals when it is given.
double configNumber(const std::string& text, int* decimals = nullptr);

}  // namespace common
