// The program's own routines that stored expressions (ticket forms, report definitions, product
// formulas, the configured default expressions) may call by name: the helpers of common/
// (BAHT, XROUND, NSOUND ...), the business-day routines (CUTDAY, STARTDAY, STOPDAY, DAYLOCK)
// and the table-access routines offered to them (E_SEEK, FIL_LOCK). Registered once when the
// program starts, and by every command that evaluates stored expressions as the program does.
#pragma once

#include "common/program_functions.h"
#include "storage/table_access.h"
#include "xbase/runtime.h"

namespace app {

// services and access must outlive the runtime's use of the routines.
void registerProgramRoutines(xbase::Runtime& rt, common::ProgramServices& services, storage::TableAccess& access);

}  // namespace app
