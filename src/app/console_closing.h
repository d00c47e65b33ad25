// The period closing as the tool's commands run it without a window: its progress on standard
// error (one line that updates itself on a terminal, else a line per step), a wait for another
// station's closing told once, "Date"/"Active" written to the configuration, and each completed
// closing's summary on standard output.
#pragma once

#include <functional>
#include <string>

#include "accounts/period_closing.h"
#include "app/headless_program.h"
#include "storage/closing_lock.h"

namespace app {

// The closing context of the program's station (user: CUSER, else "yardscale-tool"); command
// names the command in what it tells. Terms other than the last closing's are accepted unless
// the caller sets acceptTerms.
accounts::ClosingContext consoleClosing(HeadlessProgram& program, storage::ClosingLock& lock,
                                        const std::string& command);

// Told each completed closing: ends the progress line and writes the closing's summary.
std::function<void(const accounts::ClosingResult&)> closingSummaryOnConsole();

}  // namespace app
