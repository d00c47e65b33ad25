// One workstation of an installation: the runtime with its configuration, and the services the
// program's parts build on (the program's routines, the table access, the running numbers, the
// booking), over the clock, the operator and the sound that the host brings. The program, every
// command of the tool, the tests and the benchmarks build this one bundle.
//
// The services are built once the folders are known: open() after the configuration was loaded
// (load() does both), or open(paths) for a station without a configuration file. Before that
// only the runtime and the configuration are there; the accessors of the services must not be
// called.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "accounts/status_booking.h"
#include "common/operator_interface.h"
#include "common/program_functions.h"
#include "platform/clock.h"
#include "platform/host_path.h"
#include "platform/sound.h"
#include "shell/config.h"
#include "storage/running_numbers.h"
#include "storage/table_access.h"
#include "xbase/runtime.h"

namespace app {

// The globals a booking reads: the folders, the cut-off time, the amounts' decimals and their
// rounding, the audit switch, the last day closed and the user.
extern const std::vector<std::string> kBookingGlobals;
// The globals a period closing reads besides the booking's: the service charge, the interest
// method, tiers and rates, and what the interest and the service charge are reckoned on.
extern const std::vector<std::string> kClosingGlobals;
// The globals a report run reads besides the booking's: the work folder, the page, the three
// fonts and pens, the printer's factor and the yard's name for the headers.
extern const std::vector<std::string> kReportGlobals;

class Workstation {
 public:
  // clock, ui and sound must outlive the workstation.
  Workstation(const platform::Clock& clock, common::OperatorInterface& ui, platform::Sound& sound);
  // A station without a configuration file: open(paths) at once.
  Workstation(const platform::Clock& clock, common::OperatorInterface& ui, platform::Sound& sound,
              const platform::PathMap& paths);
  Workstation(const Workstation&) = delete;
  Workstation& operator=(const Workstation&) = delete;

  // Reads the configuration file into the globals and opens the services over its folders;
  // false with the reason when the file cannot be read or written.
  bool load(const std::string& configPath, std::string& problem);
  // Opens the services over the configuration's folders; the booking writes "Date"/"Active" of
  // the configuration file (a write that fails is raised as an I/O failure).
  void open();
  // Opens the services over paths; the booking writes "Date"/"Active" nowhere.
  void open(const platform::PathMap& paths);
  // Declares the named globals (names of kBookingGlobals, configuration globals, CUSER,
  // CTRUSTEE) with the values a configuration that lacks them would give.
  void declareDefaults(const std::vector<std::string>& globals);
  // Registers the program's routines that stored expressions call (after open()).
  void registerRoutines();

  common::ProgramServices& services() { return *services_; }
  storage::TableAccess& access() { return *access_; }
  storage::RunningNumbers& numbers() { return *numbers_; }
  accounts::BookingContext& booking() { return *booking_; }

  const platform::Clock& clock;
  common::OperatorInterface& ui;
  platform::Sound& sound;
  xbase::Workspace ws;
  xbase::Runtime rt{ws, clock};
  shell::Configuration config{rt, clock};

 private:
  std::optional<common::ProgramServices> services_;
  std::optional<storage::TableAccess> access_;
  std::optional<storage::RunningNumbers> numbers_;
  std::optional<accounts::BookingContext> booking_;
};

}  // namespace app
