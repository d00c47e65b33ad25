// The login dialog (PASSWC) and the notice window (WELMESS) on the GUI kit, over the login core
// of users/login.
#pragma once

#include <string>

#include "ui/screen_context.h"
#include "xbase/work_area.h"

namespace users::screens {

// Runs the login dialog until an operator logged in or cancelled. True when CUSER is set; every
// table is closed afterwards.
bool PASSWC(ui::ScreenContext& context);

// Shows CDRV1 + "DocFile.txt" read-only when the file exists. Always false.
bool WELMESS(ui::ScreenContext& context);

// "  " + the current employee's code + separator + name, both trimmed: the caption of the
// employee's password and permission dialogs.
std::string employeeCaption(xbase::WorkArea& employee, const std::string& separator);

}  // namespace users::screens
