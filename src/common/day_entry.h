// A date the operator types into a date field: "31/02/2026" reads as the empty date, as does a
// field left empty, and neither names a day a range or a list could start or end on.
#pragma once

#include <string>

#include "xbase/date.h"

namespace common {

// The message refusing the day typed (code page 874), "" when it names a day.
std::string dayEntryFault(xbase::JulianDay day);

}  // namespace common
