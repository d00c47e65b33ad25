// Amounts in Thai words (BAHT) and the sequence of recorded words that speaks a number
// (NSOUND).
#pragma once

#include <string>
#include <vector>

namespace common {

// "(...บาท...สตางค์)" in code page 874, or "" for 0. The sign is dropped; millions are read as a
// number of their own, so a thousand million and more read right too.
std::string bahtText(double amount);

// Numbers of the files Number00 ... Number22 that speak the integer part of amount; with
// closing, the closing word 21 comes last.
std::vector<int> spokenNumber(double amount, bool closing);

}  // namespace common
