/*
 * Adapts the period closing to a run without a window. The context it builds sends progress to
 * stderr, reports a wait for another station's closing once, writes the closed day to the
 * configuration as Date/Active, and names the user and host. A separate callback ends the progress
 * line and prints each completed closing's summary on stdout in UTF-8.
 */
#include "app/console_closing.h"

#include <iostream>

#include "common/globals.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "shell/config.h"
#include "xbase/codepage.h"
#include "xbase/value_text.h"

namespace app {

using xbase::JulianDay;

accounts::ClosingContext consoleClosing(HeadlessProgram& program, storage::ClosingLock& lock,
                                        const std::string& command) {
  xbase::Runtime& rt = program.station.rt;
  shell::Configuration& config = program.station.config;
  // Whether stderr is a terminal is checked once, and that decides how every later progress line
  // is written.
  const bool terminal = platform::errorIsTerminal();
  const std::string user = common::globalText(rt, "CUSER");
  return accounts::ClosingContext{
      rt,
      program.station.access(),
      program.ui,
      lock,
      [&config](JulianDay day) { return config.writeKey("Date", "Active", xbase::dateToText(day)); },
      [terminal](const std::string& text) {
        const std::string line = xbase::cp874ToUtf8(text);
        // "\r\033[K" returns to the start of the line and clears it, so each step overwrites the
        // last and no newline is written until the summary.
        if (terminal) std::cerr << "\r\033[K" << line << std::flush;
        else std::cerr << line << "\n";
      },
      [command, told = false](const std::string& holder) mutable {
        if (!told) std::cerr << command << ": waiting for the closing under way: " << holder << "\n";
        told = true;
        return true;
      },
      user.empty() ? std::string("yardscale-tool") : user,
      platform::hostName()};
}

std::function<void(const accounts::ClosingResult&)> closingSummaryOnConsole() {
  return [terminal = platform::errorIsTerminal()](const accounts::ClosingResult& done) {
    // On a terminal, the last progress line was left without a newline, so it is ended before the
    // summary goes to stdout.
    if (terminal) std::cerr << "\n";
    std::cout << xbase::cp874ToUtf8(accounts::closingSummary(done)) << "\n";
  };
}

}  // namespace app
