// The login dialog (PASSWC) and the notice window (WELMESS) on the GUI kit, over the login core
// of users/login.
#pragma once

#include <QFont>

#include "common/operator_interface.h"
#include "platform/host_path.h"
#include "platform/sound.h"
#include "storage/table_access.h"
#include "xbase/runtime.h"

class QWidget;

namespace users::screens {

struct LoginContext {
  xbase::Runtime& rt;
  storage::TableAccess& access;
  common::OperatorInterface& ui;
  platform::Sound& sound;
  platform::PathMap paths;
  QFont screenFont;  // OFONT0
  QWidget* parent = nullptr;
};

// Runs the login dialog until an operator logged in or cancelled. True when CUSER is set; every
// table is closed afterwards.
bool PASSWC(LoginContext& context);

// Shows CDRV1 + "DocFile.txt" read-only when the file exists. Always false.
bool WELMESS(LoginContext& context);

// "  " + the current employee's code + separator + name, both trimmed: the caption of the
// employee's password and permission dialogs.
std::string employeeCaption(xbase::WorkArea& employee, const std::string& separator);

}  // namespace users::screens
