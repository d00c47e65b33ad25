/*
 * Runs the period closing from the command line. It finds the first day not yet closed under the
 * closing lock and checks the requested last day against it and today's business day. It then
 * closes the days in spans with a console summary. The administrator's --terms-changed decides
 * whether a closing whose terms differ from the last recorded one may go on.
 */
#include "app/close_command.h"

#include <iostream>

#include "accounts/closing_spans.h"
#include "accounts/period_closing.h"
#include "accounts/recalculation_start.h"
#include "app/console_closing.h"
#include "app/headless_program.h"
#include "app/tool_commands.h"
#include "common/globals.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "platform/sound.h"
#include "shell/config.h"
#include "storage/table_access.h"
#include "xbase/codepage.h"
#include "xbase/value_text.h"

namespace app {

using xbase::JulianDay;
using xbase::Value;

namespace {

int usage() { return toolUsage("close", std::cerr); }

}  // namespace

int closeCommand(const std::vector<std::string>& args) {
  std::string configPath = shell::kDefaultConfigFile, to;
  bool termsChanged = false;
  // Options start at index 0, since close has no subcommand word.
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--terms-changed") termsChanged = true;
    else if (args[i] == "--config" && i + 1 < args.size()) configPath = args[++i];
    else if (args[i] == "--to" && i + 1 < args.size()) to = args[++i];
    else return usage();
  }
  HeadlessProgram program;
  if (!program.load(configPath, "close")) return 1;
  xbase::Runtime& rt = program.station.rt;
  shell::Configuration& config = program.station.config;

  storage::ClosingLock lock(config.hostFolder("CDRV2"));
  const accounts::ClosingStart start = accounts::closingStart(rt, lock);
  if (!start.fault.empty()) {
    std::cerr << "close: " << xbase::cp874ToUtf8(start.fault) << "\n";
    return 2;
  }
  const JulianDay today = accounts::todaysBusinessDay(rt);
  // Without --to the closing runs through today's business day.
  JulianDay last = today;
  if (!to.empty()) {
    last = xbase::textToDate(to, {});
    if (last == xbase::kEmptyDate) {
      std::cerr << "close: --to " << to << " is not a date DD/MM/YYYY\n";
      return 2;
    }
  }
  JulianDay first = start.day;
  // A fault about the first day is a refusal like a bad argument: exit 2.
  if (const std::string fault = accounts::firstDayFault(rt, first, start.day); !fault.empty()) {
    std::cerr << "close: " << xbase::cp874ToUtf8(fault) << "\n";
    return 2;
  }
  // The range runs from first to last inclusive; last may equal first or today but never fall
  // outside them.
  if (last < first) {
    std::cerr << "close: --to " << xbase::dateToText(last) << " lies before the first day not closed, "
              << xbase::dateToText(first) << "\n";
    return 2;
  }
  if (last > today) {
    std::cerr << "close: --to " << xbase::dateToText(last) << " lies after today's business day, "
              << xbase::dateToText(today) << "\n";
    return 2;
  }

  accounts::ClosingContext c = consoleClosing(program, lock, "close");
  // Terms other than the last closing's would give other results for the same days: only when
  // the administrator says so.
  c.acceptTerms = [termsChanged](const storage::ClosingRecord& recorded,
                                 const std::vector<accounts::TermChange>& changes) {
    // With the flag every difference is accepted; without it the differences are printed and the
    // run is refused.
    if (termsChanged) return true;
    std::cerr << "close: the terms of this station differ from those of the last closing, "
              << xbase::cp874ToUtf8(storage::ClosingLock::describe(recorded)) << ": "
              << accounts::termsDifference(changes) << "; --terms-changed closes with this station's terms\n";
    return false;
  };
  const accounts::ClosingResult r = accounts::closeInSpans(c, first, last, closingSummaryOnConsole());
  if (r.done) return 0;
  // On a terminal, stderr gets a newline before the failure messages.
  if (platform::errorIsTerminal()) std::cerr << "\n";
  // Refused terms exit 2 as a bad argument would; any other failure names its days and problem and
  // exits 1.
  if (r.termsRefused) return 2;
  std::cerr << "close: the closing of " << xbase::dateToText(r.first) << " - " << xbase::dateToText(r.last)
            << " failed: " << r.problem << "\n";
  return 1;
}

}  // namespace app
