// The program without a window, for the commands of yardscale-tool that work on an installation:
// its configuration loaded into the globals, the program's routines registered, messages to
// standard error.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "app/console_operator.h"
#include "common/program_functions.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "shell/config.h"
#include "storage/table_access.h"
#include "xbase/runtime.h"

namespace app {

// The tool's commands work on an installation that is there: a configuration file that does not
// exist is refused (loading would create it with defaults) with "command: no configuration file
// PATH" on err. Only the program's start-up makes a new one.
bool configFileThere(const std::string& path, const char* command, std::ostream& err);

struct HeadlessProgram {
  HeadlessProgram();
  // Loads the configuration; tells why not (as "command: problem") and returns false.
  bool load(const std::string& configPath, const char* command);

  platform::SystemClock clock;
  xbase::Workspace ws;
  xbase::Runtime rt{ws, clock};
  ConsoleOperator ui;
  platform::SilentSound sound;
  shell::Configuration config{rt, clock};
  std::optional<common::ProgramServices> services;
  std::optional<storage::TableAccess> access;
};

}  // namespace app
