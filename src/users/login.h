// Login against the employee table (USERCHK) and the password change of an employee
// (PASSUSER's checks and store, without its dialog).
#pragma once

#include <string>

#include "common/operator_interface.h"
#include "storage/table_access.h"

namespace users {

// Checks code and password against the employee table (opened with OPEN, closed again). On
// success sets CUSER (the code without trailing blanks) and CTRUSTEE and returns true. An
// employee without a password, or with one kept by an older program that cannot be verified,
// cannot log in; the operator is told that an administrator must set a new password.
bool USERCHK(xbase::Runtime& rt, storage::TableAccess& access, common::OperatorInterface& ui,
             const std::string& code, const std::string& password);

enum class PasswordChange { Changed, RepeatDiffers, OldWrong, Blank, FieldTooNarrow };

// The password change for the current record of the open employee table: the repetition must
// match, and the typed old password must verify unless no password is stored. Tells the
// operator the outcome (with a beep) and stores the hash of the new password under a record
// lock. A PASS_W field too narrow for the hash (a table of an older installation) stores
// nothing: the operator is told to have it set with the administrator's tool, which widens it.
PasswordChange PASSUSER(xbase::Runtime& rt, storage::TableAccess& access, common::OperatorInterface& ui,
                        const std::string& oldPassword, const std::string& newPassword,
                        const std::string& repeated);

// Sets a new password without the old one (the administrator's tools, a new installation).
// Throws xbase::Error (data width) when PASS_W cannot hold the hash whole.
void setPassword(xbase::WorkArea& employee, const std::string& password);

}  // namespace users
