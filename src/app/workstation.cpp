/*
 * Owns one station's configuration and the objects built on it: runtime globals, table access,
 * numbering and the booking context. `load` reads the configuration and then calls `open()`, which
 * rebuilds every object from the configured paths and adds the active writer. `open(paths)`
 * rebuilds them in dependency order, so `registerRoutines` and `booking_` are valid only after
 * some `open` has run. The constructor that takes a `PathMap` opens without a configuration and
 * sets no active writer.
 */
#include "app/workstation.h"

#include "app/active_writer.h"
#include "app/program_routines.h"

namespace app {

const std::vector<std::string> kBookingGlobals = {"CDRV1",   "CDRV2",   "CCUTTM", "CAMTFIX", "CDECCOR",
                                                  "CAUDITR", "CLASTAC", "CUSER",  "CTRUSTEE"};
const std::vector<std::string> kClosingGlobals = {"CSERVICE", "CLEVELC", "CLEVEL1", "CLEVEL2", "CLEVEL3",
                                                  "CLEVEL4",  "CINT_R1", "CINT_R2", "CINT_R3", "CINT_R4",
                                                  "CINT_R5",  "CCALCBSER", "CCSERIO"};
const std::vector<std::string> kReportGlobals = {"CDRV4",   "CPAGEL",   "CPLENGHT", "CFONT1", "CFONT2", "CFONT3",
                                                 "CWIDTH1", "CWIDTH2",  "CWIDTH3",  "CHEIGHT1", "CHEIGHT2",
                                                 "CHEIGHT3", "CPEN1",   "CPEN2",    "CPEN3",  "CPRNFAC", "CHLINE"};

Workstation::Workstation(const platform::Clock& hostClock, common::OperatorInterface& hostUi,
                         platform::Sound& hostSound)
    : clock(hostClock), ui(hostUi), sound(hostSound) {}

Workstation::Workstation(const platform::Clock& hostClock, common::OperatorInterface& hostUi,
                         platform::Sound& hostSound, const platform::PathMap& paths)
    : Workstation(hostClock, hostUi, hostSound) {
  // Delegates first, so the references are set before `open` builds on them.
  open(paths);
}

bool Workstation::load(const std::string& configPath, std::string& problem) {
  // On failure, `problem` carries the reason and nothing is reopened.
  if (!config.load(configPath, problem)) return false;
  open();
  return true;
}

void Workstation::open() {
  open(config.pathMap());
  // Set after `open(paths)`, because `open(paths)` makes a fresh booking context without it.
  booking_->writeActive = bookingActiveWriter(config);
}

void Workstation::open(const platform::PathMap& paths) {
  // Resets dependents before what they refer to: booking refers to access, numbers to access, and
  // access to the paths.
  booking_.reset();
  numbers_.reset();
  access_.reset();
  services_.emplace(common::ProgramServices{ui, sound, paths});
  access_.emplace(rt, ui, clock, paths);
  numbers_.emplace(rt, *access_, ui);
  booking_.emplace(accounts::BookingContext{rt, *access_, ui, {}});
}

// Forwards to the configuration with any list, such as the booking, closing or report lists above.
void Workstation::declareDefaults(const std::vector<std::string>& globals) { config.declareDefaults(globals); }

// Dereferences `services_` and `access_`, so an `open` must have come first.
void Workstation::registerRoutines() { registerProgramRoutines(rt, *services_, *access_); }

}  // namespace app
