// The password change dialog (PASSUSER) of the employee editor, over the current record of the
// open employee table.
#pragma once

#include "users/login.h"
#include "users/screens/login_dialog.h"

namespace users::screens {

// Shows the dialog for the current employee; when accepted, checks and stores the new password
// (users::PASSUSER). Returns what happened; Blank also when the dialog was cancelled.
PasswordChange PASSUSER(ui::ScreenContext& context);

}  // namespace users::screens
