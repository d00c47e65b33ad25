// The one handler of run-time errors (ERRORSYS). It absorbs what the table-access routines
// expect (a division by zero gives 0; a refused open or append lock sets the network-error
// flag and gives false); for every other error it writes its report (shell/error_report.h) to
// the error log (shell/error_log.h) and lets the operator choose: quit the program, retry the
// failed operation, or let it continue with its default result. An error inside the handler's
// own work ends the program at once.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "xbase/runtime.h"

namespace shell {

enum class ErrorChoice { Quit, Retry, Default };

// The dialog of the GUI issue; tests answer it. Offered: Quit always, Retry and Default when
// the error allows them.
class ErrorDialog {
 public:
  virtual ~ErrorDialog() = default;
  virtual ErrorChoice choose(const std::string& description, const std::vector<std::string>& calls,
                             bool canRetry, bool canDefault) = 0;
  // The message box shown before the program ends because the report itself failed.
  virtual void fatal(const std::string& text) = 0;
};

class ErrorHandler {
 public:
  // quit ends the program with the exit code (the application frees its windows first).
  ErrorHandler(xbase::Runtime& rt, ErrorDialog& dialog, const platform::Clock& clock, std::string logPath,
               std::function<void(int)> quit);

  // ERRORSYS: becomes the runtime's handler.
  void install();
  xbase::ErrorResolution handle(const xbase::ErrorInfo& error);

  // The network-error flag of the last absorbed refusal (cleared when read).
  bool takeNetErr();
  void setMainWindowRunning(bool running) { mainWindowRunning_ = running; }

 private:
  xbase::Runtime& rt_;
  ErrorDialog& dialog_;
  const platform::Clock& clock_;
  std::string logPath_;
  std::function<void(int)> quit_;
  int64_t startedMs_;
  bool inside_ = false;
  bool netErr_ = false;
  bool mainWindowRunning_ = false;
};

}  // namespace shell
