// Stored texts are padded with blanks to their field's width: compared and shown trimmed.
#pragma once

#include <string>
#include <string_view>

namespace common {

// The text without the blanks at either end.
inline std::string trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// The text without the blanks at its end.
inline std::string trimmedRight(std::string_view text) {
  return std::string(text.substr(0, text.find_last_not_of(' ') + 1));
}

}  // namespace common
