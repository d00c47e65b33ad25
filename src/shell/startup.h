// The start-up and shutdown sequence of the program as an ordered routine. The steps that
// belong to other subsystems (the login, the period calculation, the main window) are plugged
// in by the application; each is optional until its subsystem exists.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "shell/config.h"
#include "shell/error_handler.h"

namespace shell {

struct StartupSteps {
  std::function<void()> routines;     // registers the program's routines for stored expressions
  std::function<bool()> login;        // PASSWC: true when an operator logged in
  std::function<void()> closing;      // CLOSECALC(false): the period calculation up to today
  // Where the next closing starts (empty when not known); CLASTAC when not given.
  std::function<xbase::JulianDay()> closingStart;
  std::function<int()> mainWindow;    // runs until the operator leaves; the exit code
};

struct StartupResult {
  int exitCode = 0;
  std::string problem;  // why the program could not start, for the operator
};

// Runs the sequence: the error handler first, the configuration named by args (or .\KESTO.INI)
// into its globals (SAVEINI when the file was new), CNEEDCALC false, tables closed and CUSER
// empty, the program's routines registered, the login (without success the program ends), the period calculation when where it
// starts (closingStart) is before today, the main window, and the shutdown that closes all tables.
StartupResult runStartup(const std::vector<std::string>& args, xbase::Runtime& rt, ErrorHandler& handler,
                         Configuration& config, const platform::Clock& clock, const StartupSteps& steps);

}  // namespace shell
