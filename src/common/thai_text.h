// Thai literals are written in the source as UTF-8; this is where they become code page 874
// data.
#pragma once

#include <string>
#include <string_view>

#include "xbase/codepage.h"

namespace common {

inline std::string thai(std::string_view utf8) { return xbase::utf8ToCp874(utf8); }

}  // namespace common
