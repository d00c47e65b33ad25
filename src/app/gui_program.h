// The program with its windows: the start-up sequence with the Qt login, the main window and the
// actions of this version's screens (code tables, settings, printer set-up, the desktop's text
// editor and calculator).
#pragma once

#include <string>
#include <vector>

namespace app {

// Runs the program on the configuration named by args, else the one the lookup finds
// (config_location.h), else the one the first start makes or opens (nothing when it is
// cancelled: exit code 0); the exit code. A QApplication must exist.
int runProgram(const std::vector<std::string>& args);

// The desktop tool to start for "NOTEPAD" or "CALC": the command the configuration names in its
// section "Programs" (keys "Editor" and "Calculator") when given, else the first of the usual
// desktop tools this machine has; empty when none.
std::string desktopTool(const std::string& configured, bool editor);

}  // namespace app
