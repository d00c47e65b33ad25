// The sample data of a demo installation: merchants, farmers, products, employees with various
// permission strings, and three weeks of weighings, deposits, withdrawals and stock adjustments
// up to today, booked into the merchants' daily status records as the booking rules book them.
#pragma once

#include <ostream>
#include <string>

#include "platform/clock.h"

namespace app {

// Adds the sample data to an installation made by prepareInstallation; prints the demo
// employees' codes and passwords to log. Throws std::runtime_error on failure.
void addDemoData(const std::string& folder, const platform::Clock& clock, std::ostream& log);

// A random password of six capital letters and digits.
std::string randomPassword();

}  // namespace app
