/*
 * Cuts fixed-column fields out of definition lines, with positions counted from 1 within the first
 * 200 characters. parseDirective and parseSection both go through columns, and hundredths turns a
 * five-column field into a number.
 */
#include "reports/definition_line.h"

#include <cstring>

#include "common/config_number.h"
#include "common/trim.h"
#include "platform/host_path.h"

namespace reports {

namespace {

std::string columns(const std::string& line, size_t first, size_t count = std::string::npos) {
  const std::string cut = line.substr(0, kDefinitionWidth);
  // A start past the cut's end gives an empty text, so a short line yields blank fields instead of
  // std::out_of_range. For example, a 14-character line gives P from columns 12-14 and empty Q and
  // R.
  return first - 1 < cut.size() ? cut.substr(first - 1, count) : std::string();
}

double hundredths(const std::string& line, size_t first) { return common::configNumber(columns(line, first, 5)) / 100.0; }

}  // namespace

bool isDirective(const std::string& line) { return !line.empty() && (line[0] == 'I' || line[0] == 'i'); }

DirectiveLine parseDirective(const std::string& raw) {
  const std::string line = platform::asciiUpper(columns(raw, 1));
  return {common::trimmed(columns(line, 6, 5)), common::trimmed(columns(line, 18))};
}

SectionLine parseSection(const std::string& line) {
  SectionLine s;
  s.letter = line.empty() ? ' ' : platform::asciiUpper(line.substr(0, 1))[0];
  s.command = platform::asciiUpper(columns(line, 3, 2));
  s.variant = platform::asciiUpper(columns(line, 6, 5));
  s.p = hundredths(line, 12);
  s.q = hundredths(line, 18);
  s.r = hundredths(line, 24);
  s.x = common::trimmedRight(columns(line, 18));
  s.y = common::trimmedRight(columns(line, 24));
  return s;
}

bool isSectionLetter(char letter) { return letter != 0 && std::strchr("HGMDNSFTC", letter) != nullptr; }

}  // namespace reports
