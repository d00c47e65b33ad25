/*
 * Runs the audit export from the command line. It parses the arguments, checks both days and loads
 * the station without a window. It then opens the audit list at the change level, writes the range
 * into the file and prints one outcome line.
 */
#include "app/audit_command.h"

#include <iostream>

#include "app/day_argument.h"
#include "app/headless_program.h"
#include "app/tool_commands.h"
#include "shell/config.h"
#include "storage/audit_list.h"
#include "xbase/date.h"

namespace app {

namespace {

int usage() { return toolUsage("audit export", std::cerr); }

}  // namespace

int auditCommand(const std::vector<std::string>& args) {
  // The first argument must be the word export. Options follow in any order, and the one argument
  // not starting with -- is the file.
  if (args.empty() || args[0] != "export") return usage();
  std::string configPath = shell::kDefaultConfigFile;
  std::string from, to, file;
  bool overwrite = false;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--config" && i + 1 < args.size()) configPath = args[++i];
    else if (args[i] == "--from" && i + 1 < args.size()) from = args[++i];
    else if (args[i] == "--to" && i + 1 < args.size()) to = args[++i];
    else if (args[i] == "--overwrite") overwrite = true;
    else if (file.empty() && !args[i].starts_with("--")) file = args[i];
    else return usage();
  }
  if (file.empty() || from.empty() || to.empty()) return usage();
  const storage::AuditRange range{dayArgument(from), dayArgument(to)};
  if (range.from == xbase::kEmptyDate || range.to == xbase::kEmptyDate) {
    std::cerr << "audit export: --from and --to take a day as DD/MM/YYYY\n";
    return 2;
  }
  HeadlessProgram program;
  if (!program.load(configPath, "audit export")) return 1;
  // --overwrite becomes the answer to every question, so without it an existing file is declined
  // rather than written.
  program.ui.answerQuestions(overwrite);
  // The administrator's command line has no login: it acts with every right.
  storage::AuditList list(program.station.rt, program.station.access(), program.ui, storage::AuditList::kChangeLevel);
  if (!list.open()) {
    std::cout << "AUDIT: skipped, the audit table cannot be opened\n";
    return 1;
  }
  const storage::AuditList::Outcome outcome = list.AUDITSAVE(range, file);
  list.close();
  switch (outcome) {
    case storage::AuditList::Outcome::Done: std::cout << "AUDIT: done, " << file << "\n"; return 0;
    case storage::AuditList::Outcome::Declined:
      std::cout << "AUDIT: skipped, " << file << " exists (--overwrite writes over it)\n";
      return 1;
    default: std::cout << "AUDIT: failed, " << file << " not written\n"; return 1;
  }
}

}  // namespace app
