/*
 * Cuts the leading numeric run of a text and parses it, counting the decimals written.
 */
#include "common/config_number.h"

#include <string_view>

#include "xbase/number_text.h"

namespace common {

double configNumber(const std::string& text, int* decimals) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  size_t start = i;
  // For example, "  -12.50kg" parses "-12.50" with decimals 2. "12." gives decimals 0, and "abc"
  // passes an empty slice.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  int dec = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      ++i;
      ++dec;
    }
  }
  if (decimals) *decimals = dec;
  return xbase::parseNumber(std::string_view(text).substr(start, i - start));
}

}  // namespace common
