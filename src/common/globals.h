// Reading the configuration and run-time globals by name, as the routines of every subsystem
// do: a missing global, or one of another type, gives the fallback.
#pragma once

#include <string>

#include "xbase/runtime.h"

namespace common {

// The text of the global; otherwise when it is missing or not a text.
std::string globalText(xbase::Runtime& rt, const std::string& name, const std::string& otherwise = {});
// The number of the global (a text global is read as a configuration number); otherwise when it
// is missing or neither.
double globalNumber(xbase::Runtime& rt, const std::string& name, double otherwise = 0);
// A switch is on when it holds "Y" as stored expressions compare it (a text that begins with an
// upper-case Y); "y", "N" or nothing leave it off.
bool globalYes(xbase::Runtime& rt, const std::string& name);
// The date of the global; the empty date when it is missing or not a date.
xbase::JulianDay globalDate(xbase::Runtime& rt, const std::string& name);
// The value of the variable as it stands; nil when there is none.
xbase::Value globalValue(xbase::Runtime& rt, const std::string& name);

}  // namespace common
