/*
 * Routes the runtime's errors through one handler. `handle` first answers the refusals that retry
 * loops expect with a substitute value and no dialog. For any other error it builds the report,
 * writes it to the log, shows the dialog with the call stack, and turns the operator's choice into
 * a retry, a substitute false, or quitting. `inside_` marks the handler at work so that an error
 * raised meanwhile ends the program. `netErr_` carries the refusal flag until the caller reads it.
 */
#include "shell/error_handler.h"

#include <cstdio>

#include "shell/error_log.h"
#include "shell/error_report.h"
#include "xbase/codepage.h"

namespace shell {

using xbase::ErrorInfo;

namespace {

// The error raised on after the handler has had it: never handed to it again.
xbase::Error handledError(const ErrorInfo& e) {
  ErrorInfo done = e;
  done.handled = true;
  return xbase::Error(std::move(done));
}

}  // namespace

ErrorHandler::ErrorHandler(xbase::Runtime& rt, ErrorDialog& dialog, const platform::Clock& clock,
                           std::string logPath, std::function<void(int)> quit)
    : rt_(rt), dialog_(dialog), clock_(clock), logPath_(std::move(logPath)), quit_(std::move(quit)),
      startedMs_(clock.monotonicMs()) {}

void ErrorHandler::install() {
  // The lambda captures this, so the handler must outlive every error the runtime can raise after
  // `install`.
  rt_.setErrorHandler([this](const ErrorInfo& e) { return handle(e); });
}

bool ErrorHandler::takeNetErr() {
  // Read and clear: two calls after one refusal give true, then false.
  bool v = netErr_;
  netErr_ = false;
  return v;
}

xbase::ErrorResolution ErrorHandler::handle(const ErrorInfo& e) {
  xbase::ErrorResolution r;
  // Refusals the retry loops expect.
  if (e.genCode == xbase::kErrZeroDiv) {
    r.substitute = true;
    // The zero stands in for the quotient, so a division by zero never reaches the dialog.
    r.value = xbase::Value::number(0, -1, 0);
    return r;
  }
  // Only when the error allows a default; the same refusal without canDefault goes on to the
  // dialog.
  if ((e.genCode == xbase::kErrOpen && (e.osCode == 32 || e.osCode == 5) && e.canDefault) ||
      (e.genCode == xbase::kErrAppendLock && e.canDefault)) {
    netErr_ = true;
    r.substitute = true;
    r.value = xbase::Value::logical(false);
    return r;
  }
  if (inside_) {
    // An error while the handler is at work: nothing more is safe to show.
    quit_(1);
    throw handledError(e);
  }
  // Set before the report, the log and the dialog run, so an error any of them raises re-enters
  // `handle` through the branch above.
  inside_ = true;
  std::string text;
  // Names the line of the `errorReport` call (this line plus two). `%3d` pads it to three places
  // in the fatal message, so 155 prints as "155" and 42 as " 42".
  const int reportLine = __LINE__ + 2;
  try {
    text = errorReport(rt_, e, clock_.now(), (clock_.monotonicMs() - startedMs_) / 1000);
  } catch (const std::exception& second) {
    // The report itself failed: say so and end.
    std::string what = second.what();
    // An xbase error shows its own message text instead of `what()`.
    if (const auto* xe = dynamic_cast<const xbase::Error*>(&second)) what = errorMessageText(xe->info());
    char line[16];
    std::snprintf(line, sizeof line, "%3d", reportLine);
    // A failing message box is swallowed so that quitting still happens.
    try {
      dialog_.fatal(xbase::cp874ToUtf8(what) + " from Errorsys, line:" + line);
    } catch (...) {
    }
    // Cleared before `quit_`, since `quit_` is a plain function that may return, and the throw
    // follows it.
    inside_ = false;
    quit_(1);
    throw handledError(e);
  }
  ErrorChoice choice = ErrorChoice::Quit;
  try {
    writeErrorReport(logPath_, text);
    std::vector<std::string> calls;
    // Walked from the back of `levels()` to its front, the same order the report lists.
    for (auto it = rt_.calls().levels().rbegin(); it != rt_.calls().levels().rend(); ++it)
      calls.push_back(calledFrom(*it));
    choice = dialog_.choose(xbase::cp874ToUtf8("   Error description: " + errorMessageText(e)), calls, e.canRetry,
                            e.canDefault);
  } catch (...) {
    inside_ = false;
    quit_(1);
    // The failure of the log or the dialog is rethrown after quitting.
    throw;
  }
  inside_ = false;
  // Retry is honoured only if the error allows it and the main window runs. Otherwise it falls
  // through, as does Default on an error without canDefault, and both end in quitting.
  if (choice == ErrorChoice::Retry && e.canRetry && mainWindowRunning_) {
    r.retry = true;
    return r;
  }
  if (choice == ErrorChoice::Default && e.canDefault) {
    r.substitute = true;
    r.value = xbase::Value::logical(false);
    return r;
  }
  quit_(1);
  throw handledError(e);
}

}  // namespace shell
