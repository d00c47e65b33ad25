/*
 * Rebuilds the indexes of the chosen table groups without a window. The --config and --groups
 * options pick the installation and the groups, and the program loads headless.
 * IndexRebuild::FGINDEX2 then reports one result per table, and lineOf turns each one into a line
 * on standard output. Tables that were not selected print nothing. The exit code stays 0 only
 * while every printed table is Done.
 */
#include "app/reindex_command.h"

#include <iostream>

#include "app/headless_program.h"
#include "app/tool_commands.h"
#include "shell/config.h"
#include "storage/index_rebuild.h"
#include "xbase/codepage.h"

namespace app {

namespace {

int usage() { return toolUsage("reindex", std::cerr); }

// "1234", "24": each a group digit once.
bool parseGroups(const std::string& text, storage::RebuildGroups& groups) {
  // The flags are cleared first, so a refused text leaves no group half set; "24" sets the second
  // and fourth flags, while "22" fails on its second digit and "5" fails the range check.
  groups = {false, false, false, false};
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '1' || c > '4' || groups[static_cast<size_t>(c - '1')]) return false;
    groups[static_cast<size_t>(c - '1')] = true;
  }
  return true;
}

std::string lineOf(const storage::RebuildResult& r) {
  using State = storage::RebuildResult::State;
  switch (r.state) {
    case State::Done:
      return r.table + ": done, " + std::to_string(r.records) + " records, " + std::to_string(r.removed) +
             " marked removed";
    case State::Missing: return r.table + ": skipped, the table file is missing";
    case State::InUse: return r.table + ": skipped, in use by another station";
    case State::Failed: return r.table + ": failed, " + xbase::cp874ToUtf8(r.fault);
    case State::Cancelled: return r.table + ": skipped, cancelled";
    case State::NotSelected: break;
  }
  // NotSelected gives empty text, and the caller skips those results before printing.
  return {};
}

}  // namespace

int reindexCommand(const std::vector<std::string>& args) {
  std::string configPath = shell::kDefaultConfigFile;
  storage::RebuildGroups groups = {true, true, true, true};
  for (size_t i = 0; i < args.size(); ++i) {
    // An option given as the last argument, with no value after it, falls through to the usage
    // message.
    if (args[i] == "--config" && i + 1 < args.size()) configPath = args[++i];
    else if (args[i] == "--groups" && i + 1 < args.size()) {
      if (!parseGroups(args[++i], groups)) {
        std::cerr << "reindex: --groups takes the digits 1 to 4, each once (e.g. 1234 or 24)\n";
        return 2;
      }
    } else return usage();
  }
  HeadlessProgram program;
  if (!program.load(configPath, "reindex")) return 1;
  storage::IndexRebuild rebuild(program.station.rt, program.station.access(), program.ui, program.sound,
                                [](const std::string& status) { std::cerr << xbase::cp874ToUtf8(status) << "\n"; });
  int exit = 0;
  for (const storage::RebuildResult& r : rebuild.FGINDEX2(groups)) {
    if (r.state == storage::RebuildResult::State::NotSelected) continue;
    std::cout << lineOf(r) << "\n";
    // One skipped, missing or failed table is enough to make the exit code 1, but the remaining
    // tables are still listed.
    if (r.state != storage::RebuildResult::State::Done) exit = 1;
  }
  return exit;
}

}  // namespace app
