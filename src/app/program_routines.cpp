/*
 * Registers the program's routines into one runtime: the common helpers, then the business-day and
 * report routines, then E_SEEK and FIL_LOCK as lambdas that hold access by reference.
 */
#include "app/program_routines.h"

#include "accounts/business_day.h"
#include "reports/report_engine.h"
#include "xbase/function_args.h"

namespace app {

void registerProgramRoutines(xbase::Runtime& rt, common::ProgramServices& services, storage::TableAccess& access) {
  using xbase::FunctionArgs;
  using xbase::Value;
  common::registerProgramFunctions(rt, services);
  accounts::registerBusinessDayFunctions(rt, services.ui);
  reports::registerReportFunctions(rt);
  xbase::defineFunction(rt, "E_SEEK", [&access](FunctionArgs& a) { return Value::logical(access.E_SEEK(a.text(0))); });
  xbase::defineFunction(rt, "FIL_LOCK", [&access](FunctionArgs& a) {
    // A missing first argument counts as 0, and the number is cut to an int before FIL_LOCK gets
    // it.
    return Value::logical(access.FIL_LOCK(static_cast<int>(a.numberOr(0, 0))));
  });
}

}  // namespace app
