// Strict readers of the dates and numbers of a received line. The table engine's readers forgive
// (a date of one-digit parts, a number followed by anything); what arrives from another
// installation is taken only when each column holds exactly what a sender writes there.
#pragma once

#include <optional>
#include <string_view>

#include "xbase/date.h"

namespace transfer {

// Ten columns dd/mm/yyyy of a date that exists, or the empty date as ten blanks or as
// "  /  /    " (how the table engine shows it); nothing for anything else.
std::optional<xbase::JulianDay> strictDate(std::string_view text);

// A number right-aligned in its columns: blanks, an optional minus, at least one digit, and at
// most `decimals` digits after a point (a point needs at least one). Nothing for anything else,
// blank columns included.
std::optional<double> strictNumber(std::string_view text, int decimals);

}  // namespace transfer
