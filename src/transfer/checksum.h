// The checksum that ends every data frame: the sum of the byte values of all characters before
// it, the kind included, each byte taken as unsigned (a Thai letter of code page 874 adds 161 to
// 251, never a negative number), written right-aligned in six columns.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace transfer {

constexpr int kChecksumColumns = 6;

// The sum of the bytes of text, each as 0..255.
long frameChecksum(std::string_view text);

// The six columns of a checksum, blanks in front ("  1234").
std::string checksumColumns(long sum);

// The checksum that a frame line (without its CR LF) carries in its last six columns, when they
// read strictly as one (blanks, then digits); nothing for a shorter line or other characters.
std::optional<long> carriedChecksum(std::string_view line);

// Whether the line ends in the checksum of everything before it.
bool checksumMatches(std::string_view line);

}  // namespace transfer
