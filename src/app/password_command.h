// yardscale-tool password: sets an employee's password (or a merchant's transfer password) from
// the administrator's command line. It is the way in for a yard that brings tables whose
// passwords were stored by another program's cipher (which cannot be read), for employees
// without a password, and for a forgotten administrator password. A PASS_W (PASSWORD) field too
// narrow for a hash is widened first.
#pragma once

#include <ostream>
#include <string>

namespace app {

// Stores the hash of password for the employee code of the installation of configPath. The
// employee table is opened shared and the record changed under its lock, so the program may be
// running on other stations. Returns 0, or 1 with the reason printed to err (no such
// installation or employee, a password the login could not take, a table that cannot be
// changed); nothing is changed then.
int setEmployeePassword(const std::string& configPath, const std::string& code, const std::string& password,
                        std::ostream& out, std::ostream& err);

// The same for a merchant's transfer password (1 to 20 characters, letters upper-cased as the
// merchant editor takes them) in the merchant table.
int setMerchantPassword(const std::string& configPath, const std::string& code, const std::string& password,
                        std::ostream& out, std::ostream& err);

}  // namespace app
