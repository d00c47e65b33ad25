// How a booking writes "Date"/"Active" of the station's configuration when it moves CLASTAC back:
// at once, and a write that fails is raised as an I/O failure naming the file, which the booking
// passes to the error handler.
#pragma once

#include <functional>

#include "shell/config.h"
#include "xbase/date.h"

namespace app {

std::function<void(xbase::JulianDay)> bookingActiveWriter(shell::Configuration& config);

}  // namespace app
