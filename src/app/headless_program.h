// The program without a window, for the commands of yardscale-tool that work on an installation:
// a workstation on the system's clock with messages to a stream (standard error unless told),
// silent, its configuration loaded into the globals and the program's routines registered.
#pragma once

#include <iostream>
#include <ostream>
#include <string>

#include "app/console_operator.h"
#include "app/workstation.h"
#include "platform/clock.h"
#include "platform/sound.h"

namespace app {

// The tool's commands work on an installation that is there: a configuration file that does not
// exist is refused (loading would create it with defaults) with "command: no configuration file
// PATH" on err. Only the program's start-up makes a new one.
bool configFileThere(const std::string& path, const char* command, std::ostream& err);

struct HeadlessProgram {
  explicit HeadlessProgram(std::ostream& messages = std::cerr);
  // Loads the configuration, opens the workstation's services over its folders and registers
  // the program's routines; tells why not (as "command: problem" on err) and returns false.
  bool load(const std::string& configPath, const char* command);
  // Without a configuration file: the services over the working folder, the routines registered.
  void openWithoutConfiguration();

  std::ostream& err;
  platform::SystemClock clock;
  ConsoleOperator ui;
  platform::SilentSound sound;
  Workstation station{clock, ui, sound};
};

}  // namespace app
