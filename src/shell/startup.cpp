/*
 * Runs start-up and shutdown in a fixed order: the error handler, the configuration, the public
 * variables, the plugged-in routines, the login, a catch-up period calculation, the main window,
 * and a final closing of all tables. Each step in steps runs only when the application supplied
 * it.
 */
#include "shell/startup.h"

namespace shell {

StartupResult runStartup(const std::vector<std::string>& args, xbase::Runtime& rt, ErrorHandler& handler,
                         Configuration& config, const platform::Clock& clock, const StartupSteps& steps) {
  StartupResult result;
  handler.install();
  // An empty first argument counts as no argument, so the default configuration file is used.
  const std::string path = args.empty() || args[0].empty() ? std::string(kDefaultConfigFile) : args[0];
  rt.settings().epoch = 1970;
  if (!config.load(path, result.problem)) {
    result.exitCode = 1;
    return result;
  }
  if (!config.existedBefore()) config.saveIni();
  rt.vars().declarePublic("CNEEDCALC") = xbase::Value::logical(false);
  rt.workspace().closeAll();
  rt.vars().declarePublic("CUSER") = xbase::Value::text("");
  if (steps.routines) steps.routines();
  auto shutdown = [&] { rt.workspace().closeAll(); };
  if (steps.login && !steps.login()) {
    shutdown();
    return result;
  }
  const platform::LocalTime now = clock.now();
  const xbase::JulianDay today = xbase::julianFromYmd(now.year, now.month, now.day);
  const xbase::Value* active = rt.vars().find("CLASTAC");
  // The closing can run only when closingStart is plugged in or CLASTAC holds a date; with
  // neither, there is nothing to compare with today and it is skipped.
  const bool dated = steps.closingStart || (active && active->type() == xbase::Value::Type::Date);
  // An empty date (not known) lies before today too: the closing runs and asks.
  if (steps.closing && dated && (steps.closingStart ? steps.closingStart() : active->asDate()) < today)
    steps.closing();
  if (steps.mainWindow) {
    handler.setMainWindowRunning(true);
    result.exitCode = steps.mainWindow();
    handler.setMainWindowRunning(false);
  }
  shutdown();
  return result;
}

}  // namespace shell
