// The program's own functions, registered into the expression runtime so that ticket forms,
// report definitions and the screens' default expressions can call them by name: BAHT NSOUND
// XROUND STANG ZERO SPLIT EQCHECK CODCHK TSOUND SELCOLOR DISC MONTHNAME BCYEAR FIRSTDAY LASTDAY.
// They read the run-time globals CDECCOR (rounding rule), CSYSSOUND (sound on), CDRV1 (the
// installation folder) and CDISCFIX (rounding of percentage discounts) by name, each taken as
// "N" (or empty) when it is not defined.
#pragma once

#include "common/operator_interface.h"
#include "platform/host_path.h"
#include "platform/sound.h"
#include "xbase/runtime.h"

namespace common {

struct ProgramServices {
  OperatorInterface& ui;
  platform::Sound& sound;
  // How the configuration's folders map to this host (drives, working folder).
  platform::PathMap paths;
};

// The services must outlive the runtime's use of the functions.
void registerProgramFunctions(xbase::Runtime& rt, ProgramServices& services);

// The file a sound cue plays: CDRV1 + "sounds\" + prefix + two-digit number + ".wav", mapped to
// this host.
std::string soundCuePath(xbase::Runtime& rt, const ProgramServices& services, double number,
                         const std::string& prefix);

}  // namespace common
