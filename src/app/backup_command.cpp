/*
 * Carries out the backup and restore commands without a window. parse checks the options each run
 * accepts, range turns --from and --to into ordered days, the station is loaded, and --overwrite
 * becomes the answer to every question. A record backup runs under the installation's closing
 * lock, waiting while it is held and naming this run as its holder. A record restore lowers the
 * recalculation start through a callback. Every run ends in report, which prints one line per
 * table and gives the exit code.
 */
#include "app/backup_command.h"

#include <cstdio>
#include <iostream>
#include <optional>

#include "accounts/recalculation_start.h"
#include "app/day_argument.h"
#include "app/headless_program.h"
#include "app/tool_commands.h"
#include "common/globals.h"
#include "platform/process.h"
#include "shell/config.h"
#include "storage/closing_lock.h"
#include "storage/record_backup.h"
#include "storage/record_restore.h"
#include "xbase/codepage.h"
#include "xbase/value_text.h"

namespace app {

namespace {

using State = storage::TableRun::State;

// What a command line asks for. The options a run takes are told to the parser; each option it
// does not take is a bad argument.
struct Request {
  std::string command;  // "backup records", ...
  std::string configPath = shell::kDefaultConfigFile;
  std::string from, to, set;
  bool overwrite = false;
};

// Bit flags naming the options a run accepts; parse rejects any other option as unknown.
enum Takes { kRange = 1, kSet = 2, kOverwrite = 4 };

// Fills request from the arguments after the run's word (records, codes); false (the argument named on
// stderr) when one is unknown, repeated without its value, or missing.
bool parse(const std::vector<std::string>& args, int takes, Request& r) {
  auto bad = [&r](const std::string& why) {
    std::cerr << r.command << ": " << why << "\n";
    return false;
  };
  // Starts at 1, past the run's word; --config is accepted by every run.
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An option taking a value is recognized only when the run accepts it, so --set given to
    // backup codes falls through to unknown argument.
    const bool valued = a == "--config" || ((takes & kRange) && (a == "--from" || a == "--to")) ||
                        ((takes & kSet) && a == "--set");
    // A valued option given as the last argument is refused before args[++i] would read past the
    // end.
    if (valued && i + 1 >= args.size()) return bad(a + " wants a value");
    if (a == "--config") r.configPath = args[++i];
    else if (valued && a == "--from") r.from = args[++i];
    else if (valued && a == "--to") r.to = args[++i];
    else if (valued && a == "--set") r.set = args[++i];
    else if ((takes & kOverwrite) && a == "--overwrite") r.overwrite = true;
    else return bad("unknown argument " + a);
  }
  if ((takes & kRange) && r.from.empty()) return bad("--from DD/MM/YYYY is missing");
  if ((takes & kRange) && r.to.empty()) return bad("--to DD/MM/YYYY is missing");
  if ((takes & kSet) && r.set.empty()) return bad("--set NAME is missing");
  if ((takes & kSet) && !storage::validSetName(r.set))
    return bad("--set " + r.set + ": a set name is 1 to 7 of A-Z, 0-9, - and _");
  return true;
}

// The days of --from and --to, in order; false (told) when one is not a day or they are reversed.
bool range(const Request& r, xbase::JulianDay& first, xbase::JulianDay& last) {
  first = dayArgument(r.from);
  last = dayArgument(r.to);
  // When both days are bad, only --from is named.
  const char* badOne = first == xbase::kEmptyDate ? "--from" : last == xbase::kEmptyDate ? "--to" : nullptr;
  if (badOne) {
    std::cerr << r.command << ": " << badOne << " " << (first == xbase::kEmptyDate ? r.from : r.to)
              << " is not a day DD/MM/YYYY\n";
    return false;
  }
  // Equal days make a one-day range; only --from after --to is refused.
  if (first > last) {
    std::cerr << r.command << ": --from " << r.from << " lies after --to " << r.to << "\n";
    return false;
  }
  return true;
}

// Why a table of the run was not done, as its line says it.
struct Skips {
  const char* missing;  // State::Missing
  const char* kept;     // State::Kept: the question answered No
};
const Skips kBackupSkips{"the table to copy is missing", "the backup file exists (--overwrite writes over it)"};
const Skips kRestoreSkips{"the backup file or the live table is missing",
                          "the table was kept (--overwrite replaces it)"};

std::string lineOf(const storage::TableRun& t, const Skips& skips) {
  switch (t.state) {
    case State::Done: return t.table + ": done, " + std::to_string(t.records) + " records";
    case State::Missing: return t.table + ": skipped, " + skips.missing;
    case State::Kept: return t.table + ": skipped, " + skips.kept;
    case State::InUse: return t.table + ": skipped, in use by another station";
    case State::Damaged: return t.table + ": skipped, " + xbase::cp874ToUtf8(t.fault);
    case State::Failed: return t.table + ": failed, " + xbase::cp874ToUtf8(t.fault);
    case State::Cancelled: return t.table + ": skipped, cancelled";
    // NotRun is reported as skipped, not run.
    case State::NotRun: break;
  }
  return t.table + ": skipped, not run";
}

// The run's lines on stdout; the exit code.
int report(const storage::SetRun& run, const Skips& skips) {
  for (const storage::TableRun& t : run.tables) std::cout << lineOf(t, skips) << "\n";
  // The exit code is 0 only when run.allDone() holds, otherwise 1.
  return run.allDone() ? 0 : 1;
}

// This run as the closing lock names it to those who meet it.
storage::BackupHolder holderOf(HeadlessProgram& program) {
  // An empty CUSER names the run yardscale-tool instead.
  const std::string user = common::globalText(program.station.rt, "CUSER");
  const platform::LocalTime now = program.clock.now();
  char started[32];
  // Formats the start as year-month-day hours:minutes with zero-padded fields; snprintf truncates
  // rather than overflowing the 32 bytes.
  std::snprintf(started, sizeof started, "%04d-%02d-%02d %02d:%02d", now.year, now.month, now.day, now.hour,
                now.minute);
  return {user.empty() ? std::string("yardscale-tool") : user, platform::hostName(), started};
}

int backupRecords(HeadlessProgram& program, const Request& r, xbase::JulianDay first, xbase::JulianDay last) {
  storage::ClosingLock lock(program.station.config.hostFolder("CDRV2"));
  InterruptToCancel interrupt;
  // told is the lambda's own flag, kept across calls by mutable, so the holder is printed only
  // once. An empty holder is described generically, and a named one is converted from code page
  // 874. Waiting goes on as long as no cancel was requested; returning false gives up.
  const storage::ClosingWait wait = [&r, &ui = program.ui, told = false](const std::string& holder) mutable {
    if (!told)
      std::cerr << r.command << ": waiting for the run under way: "
                << (holder.empty() ? std::string("another station's closing or backup") : xbase::cp874ToUtf8(holder))
                << " (Ctrl-C gives up)\n";
    told = true;
    return !ui.cancelRequested();
  };
  storage::RecordBackup backup(program.station.rt, program.station.access(), program.ui);
  const storage::SetRun run = backup.records(first, last, r.set, lock, wait, holderOf(program));
  return report(run, kBackupSkips);
}

int restoreRecords(HeadlessProgram& program, const Request& r) {
  const accounts::RecalculationStart start(program.station.config.hostFolder("CDRV2"));
  storage::RecordRestore restore(program.station.rt, program.station.access(), program.ui,
                                 [&start, &r](xbase::JulianDay day) {
                                   start.lower(day);
                                   std::cerr << r.command << ": the next closing recalculates from "
                                             << xbase::dateToText(day) << " at the latest\n";
                                 });
  return report(restore.records(r.set), kRestoreSkips);
}

}  // namespace

int backupCommand(const std::vector<std::string>& args) {
  // Both flags are false for an empty list or any other word, which prints the usage text.
  const bool records = args.size() >= 1 && args[0] == "records", codes = args.size() >= 1 && args[0] == "codes";
  if (!records && !codes) return toolUsage("backup", std::cerr);
  Request r;
  r.command = "backup " + args[0];
  xbase::JulianDay first = xbase::kEmptyDate, last = xbase::kEmptyDate;
  // Records take range, set and overwrite, while codes take only overwrite. Bad arguments exit 2
  // before the station is loaded.
  if (!parse(args, records ? kRange | kSet | kOverwrite : kOverwrite, r)) return 2;
  if (records && !range(r, first, last)) return 2;
  HeadlessProgram program;
  if (!program.load(r.configPath, r.command.c_str())) return 1;
  // From here every question is answered with --overwrite; without it, each existing backup file
  // or code table to replace is skipped.
  program.ui.answerQuestions(r.overwrite);
  if (records) return backupRecords(program, r, first, last);
  storage::RecordBackup backup(program.station.rt, program.station.access(), program.ui);
  InterruptToCancel interrupt;
  // The codes backup needs neither the closing lock nor a range.
  return report(backup.codes(), kBackupSkips);
}

int restoreCommand(const std::vector<std::string>& args) {
  const bool records = args.size() >= 1 && args[0] == "records", codes = args.size() >= 1 && args[0] == "codes";
  if (!records && !codes) return toolUsage("restore", std::cerr);
  Request r;
  r.command = "restore " + args[0];
  // Restore records takes only --set, so --overwrite is unknown there; restore codes takes only
  // --overwrite.
  if (!parse(args, records ? kSet : kOverwrite, r)) return 2;
  HeadlessProgram program;
  if (!program.load(r.configPath, r.command.c_str())) return 1;
  program.ui.answerQuestions(r.overwrite);
  if (records) return restoreRecords(program, r);
  storage::RecordRestore restore(program.station.rt, program.station.access(), program.ui);
  return report(restore.codes(), kRestoreSkips);
}

}  // namespace app
