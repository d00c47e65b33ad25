// The permission editor (TRUSTEE) of the employee editor and the legend of the levels (TRUSCHK's
// dialog), on the GUI kit, over the permission core of users/permissions.
#pragma once

#include <string>

#include "users/screens/login_dialog.h"

namespace users::screens {

// True for a level "0".."6"; otherwise shows the legend dialog and returns false.
bool TRUSCHK(ui::ScreenContext& context, const std::string& digit);

// Edits the permission string of the current employee record; true when it was stored.
bool TRUSTEE(ui::ScreenContext& context);

}  // namespace users::screens
