// Code page 874 (Thai, as Windows defines it) to and from UTF-8. Tables and texts hold code
// page 874; conversion happens only at the boundary to the screen, the terminal and logs.
#pragma once

#include <string>
#include <string_view>

namespace xbase {

// Bytes without a character in code page 874 become U+FFFD.
std::string cp874ToUtf8(std::string_view text);
// Characters without a code in code page 874 (and malformed UTF-8) become '?'.
std::string utf8ToCp874(std::string_view text);

}  // namespace xbase
