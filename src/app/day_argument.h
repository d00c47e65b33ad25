// A day given on the tool's command line: exactly DD/MM/YYYY, and a day of the calendar.
#pragma once

#include <string>

#include "xbase/date.h"

namespace app {

// The day; empty (xbase::kEmptyDate) when the text is not one ("1/1/2024", "31/02/2024").
xbase::JulianDay dayArgument(const std::string& text);

}  // namespace app
