/*
 * Implements the operator interface for the console. Every text arrives in code page 874 and is
 * written in UTF-8 to one stream. Questions are answered with their default, or with the answer
 * the command fixed through answerQuestions. Cancellation is a flag set by a SIGINT handler that
 * InterruptToCancel installs and removes.
 */
#include "app/console_operator.h"

#include "xbase/codepage.h"

namespace app {

namespace {
// Only leading spaces are removed. A title made only of spaces becomes empty.
std::string trimmed(const std::string& cp874) {
  std::string s = xbase::cp874ToUtf8(cp874);
  size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b);
}

// The handler and cancelRequested share this flag. A handler may only set a volatile sig_atomic_t.
volatile std::sig_atomic_t interrupted = 0;

extern "C" void onInterrupt(int) { interrupted = 1; }
}  // namespace

void ConsoleOperator::message(const std::string& text, const std::string& title) {
  out_ << trimmed(title) << ": " << xbase::cp874ToUtf8(text) << '\n';
}

void ConsoleOperator::alert(const std::string& text, const std::string& title) { message(text, title); }

bool ConsoleOperator::askYesNo(const std::string& text, const std::string& title, bool defaultYes) {
  // A fixed answer overrides each question's own default.
  const bool yes = answer_.value_or(defaultYes);
  out_ << trimmed(title) << ": " << xbase::cp874ToUtf8(text) << (yes ? " (yes)" : " (no)") << '\n';
  return yes;
}

void ConsoleOperator::waitText(const std::string& text) {
  if (!text.empty()) out_ << xbase::cp874ToUtf8(text) << '\n';
}

void ConsoleOperator::progress(long done, long total) {
  if (everyStep_) {
    // The percentage uses integer division: 3 of 8 gives 37. A total of zero counts as 100.
    const long percent = total > 0 ? done * 100 / total : 100;
    if (terminal_) out_ << "\r\033[K" << percent << '%' << (percent == 100 ? "\n" : "") << std::flush;
    else out_ << percent << "%\n";
    return;
  }
  // Without every-step reporting, only the final step is printed, as "8/8".
  if (total > 0 && done == total) out_ << done << '/' << total << '\n';
}

bool ConsoleOperator::cancelRequested() { return interrupted != 0; }

InterruptToCancel::InterruptToCancel() {
  // The flag is cleared first, so a Ctrl-C from an earlier run does not cancel the new one.
  interrupted = 0;
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  // The handling in place before is kept in before_ so the destructor can restore it.
  sigaction(SIGINT, &action, &before_);
}

InterruptToCancel::~InterruptToCancel() {
  sigaction(SIGINT, &before_, nullptr);
  interrupted = 0;
}

}  // namespace app
