// One line of a report definition, cut at column 200. A directive line ("I" in column 1, either
// case) is upper-cased whole and gives a keyword (columns 6-10) and a value (from column 18,
// trimmed). A section line gives its letter (column 1), command (3-4) and variant (6-10),
// upper-cased, the numbers P (12-16), Q (18-22) and R (24-28) written in hundredths ("00150" is
// 1.50, a blank field 0), and the texts X (from column 18) and Y (from column 24) without their
// trailing blanks.
#pragma once

#include <string>

namespace reports {

constexpr size_t kDefinitionWidth = 200;

struct DirectiveLine {
  std::string keyword;
  std::string value;
};

struct SectionLine {
  char letter = ' ';
  std::string command;
  std::string variant;
  double p = 0, q = 0, r = 0;
  std::string x, y;
};

bool isDirective(const std::string& line);
DirectiveLine parseDirective(const std::string& line);
SectionLine parseSection(const std::string& line);

// Whether the letter is one a section is printed under: H G M D N S F T C.
bool isSectionLetter(char letter);

}  // namespace reports
