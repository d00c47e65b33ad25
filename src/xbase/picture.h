// Pictures as xBase reads them: a function part ("@" followed by letters such as ! B C D E R S
// X Z and "(", up to a blank) and a template (9 # for digits, ! A N X L Y for characters, "."
// and "," in numbers, anything else a literal). TRANSFORM() and the edit fields of the screens
// share this one implementation.
#pragma once

#include <string>
#include <string_view>

#include "xbase/value.h"
#include "xbase/value_text.h"

namespace xbase {

struct Picture {
  std::string functions;  // letters after "@", upper case
  std::string templ;      // the template
  int scrollWidth = 0;    // @S<n>
  bool has(char function) const { return functions.find(function) != std::string::npos; }
};

Picture parsePicture(std::string_view picture);

// Editing a text through a picture: whether c may be typed at position (0-based) of the field,
// and the character stored (upper-cased by "!" and "@!"). A position past the template, or any
// position without a template, takes any character.
bool pictureAccepts(const Picture& picture, size_t position, char& c);

// The value formatted by the picture; false when the value's type cannot be formatted.
bool transformValue(const Value& value, std::string_view picture, std::string& out);

}  // namespace xbase
