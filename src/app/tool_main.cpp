// yardscale-tool: the administrator's command line.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <optional>
#include <vector>

#include "accounts/day_record_duplicates.h"
#include "accounts/recalculation_start.h"
#include "app/demo_yard.h"
#include "app/eval_command.h"
#include "app/headless_program.h"
#include "app/installation.h"
#include "app/line_emulate_command.h"
#include "app/password_command.h"
#include "app/prompt_line.h"
#include "app/scale_commands.h"
#include "app/close_command.h"
#include "app/audit_command.h"
#include "app/backup_command.h"
#include "app/reindex_command.h"
#include "app/report_command.h"
#include "app/ticket_command.h"
#include "app/tool_commands.h"
#include "app/transfer_commands.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/terminal.h"
#include "shell/config.h"
#include "storage/catalogue.h"
#include "storage/field_widening.h"
#include "xbase/runtime.h"
#include "app/table_commands.h"
#include "storage/sample_yard.h"
#include "xbase/codepage.h"
#include "xbase/error.h"
#include "xbase/value_text.h"

namespace {

using app::promptLine;

// init takes --demo, --admin-file FILE and one folder, in any order. A second folder, an unknown
// option or --admin-file with no value after it gives exit 2.
int initCommand(const std::vector<std::string>& args) {
  std::string folder, adminFile;
  bool demo = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--demo") demo = true;
    else if (args[i] == "--admin-file" && i + 1 < args.size()) adminFile = args[++i];
    else if (folder.empty() && args[i].rfind("--", 0) != 0) folder = args[i];
    else {
      std::cerr << "init: unexpected argument " << args[i] << "\n";
      return 2;
    }
  }
  if (folder.empty()) {
    std::cerr << "init: name the folder of the new installation\n";
    return 2;
  }
  try {
    // The administrator comes from the file when one is given, else from a random password under
    // the code ADMIN with --demo, else from the terminal.
    app::Account admin;
    if (!adminFile.empty()) {
      admin = app::readAccountFile(adminFile);
    } else if (demo) {
      admin = {"ADMIN", app::randomPassword()};
    } else {
      admin.code = promptLine("administrator code: ", false);
      admin.password = promptLine("administrator password (up to 6 characters): ", true);
      // Both passwords are compared before anything is created, so a mismatch leaves the disk
      // untouched.
      if (promptLine("the same password again: ", true) != admin.password) {
        std::cerr << "init: the two passwords differ; nothing was made\n";
        return 1;
      }
    }
    // A nonempty problem text rejects the account, again before any file is made.
    if (std::string problem = app::accountProblem(admin); !problem.empty()) {
      std::cerr << "init: " << problem << "; nothing was made\n";
      return 1;
    }
    platform::SystemClock clock;
    // The returned configuration path is what the final line tells the user to start yardscale
    // with.
    std::string config = app::createInstallation({folder, admin, {}}, clock, std::cout);
    if (demo) {
      app::addDemoData(folder, clock, std::cout);
      // The demo password is random, so this line is the only place it is shown.
      std::cout << "demo administrator " << admin.code << " password " << admin.password << "\n";
    }
    std::cout << "installation ready: yardscale " << config << "\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "init: " << e.what() << "\n";
    return 1;
  }
}

// Day records that share a merchant and a day: no fault (the first is the day's record), but
// their totals are not what they seem, so the administrator is told.
void listDuplicateDays(const std::string& path) {
  // A refused open is passed over quietly: checkCommand calls this after tableVerify has already
  // reported the same table.
  try {
    xbase::DbfTable table;
    if (table.open(path, xbase::OpenMode::Shared, true) == xbase::OpenResult::Refused) return;
    for (const accounts::DuplicateDay& d : accounts::duplicateDays(table)) {
      std::string records;
      // The record numbers are joined as "3, 17".
      for (uint32_t r : d.records) records += (records.empty() ? "" : ", ") + std::to_string(r);
      std::string code = d.code;
      // Trailing spaces of the fixed-width code are trimmed. An all-space code gives npos + 1 = 0,
      // which empties it.
      code.erase(code.find_last_not_of(' ') + 1);
      // The day is stored as DTOS text; it is turned into a Julian number and then into the
      // display form.
      std::cout << path << ": " << d.records.size() << " day records of " << code << " on "
                << xbase::dateToText(xbase::julianFromDtos(d.date)) << " (records " << records << "): record "
                << d.records.front() << " is the day's record; a closing clears the totals of the others\n";
    }
  } catch (const std::exception& e) {
    std::cerr << "check: " << path << ": " << e.what() << "\n";
  }
}

// Verifies every table of an installation and each of its indexes, and lists day records that
// share a key.
int checkCommand(const std::string& configPath) {
  // The installation is loaded the way the program loads it, so the folder globals and the closing
  // state come from its configuration.
  app::HeadlessProgram program;
  if (!program.load(configPath, "check")) return 1;
  xbase::Runtime& rt = program.station.rt;
  const shell::Configuration& cfg = program.station.config;
  int failures = 0;
  for (const storage::TableDef& t : storage::catalogue()) {
    const std::string dir = cfg.hostFolder(t.folderGlobal);
    // The lower-cased file name is passed through resolveNoCase before use. A missing table is
    // left for tableVerify to report.
    std::string table = platform::resolveNoCase(dir + platform::asciiLower(t.name) + ".dbf");
    std::vector<std::string> indexes;
    for (const auto& ix : t.indexes) {
      // Index files that are not there are left out of the verification instead of counting as
      // faults.
      std::string path = platform::resolveNoCase(dir + platform::asciiLower(ix.name) + ".ntx");
      if (platform::isFile(path)) indexes.push_back(path);
    }
    // Each table adds at most 1 to failures, however many faults it has. Its details go to
    // standard output.
    failures += app::tableVerify(table, indexes, t.name, std::cout, std::cerr) != 0;
    // Duplicate days are listed only for STATUS, only when its file exists, and they never count
    // as a failure.
    if (std::string(t.name) == "STATUS" && platform::isFile(table)) listDuplicateDays(table);
  }
  // Where the next closing starts must be known (a damaged recalc.day, or no Active while there
  // are day records, leaves the days closed unknown).
  const accounts::ClosingStart start = accounts::closingStart(rt, cfg.hostFolder("CDRV2"));
  // The closing-start fault is CP874 text, converted before printing.
  if (!start.fault.empty()) std::cout << xbase::cp874ToUtf8(start.fault) << "\n";
  // Table failures take precedence in the summary line. Either kind of problem makes the exit code
  // 1.
  std::cout << (failures ? std::to_string(failures) + " table(s) FAULTY\n"
                : start.fault.empty() ? std::string("installation sound\n")
                                      : std::string("the first day to recalculate is not known\n"));
  return failures || !start.fault.empty() ? 1 : 0;
}

// password --config INI (CODE | --merchant CODE) [--file F]: the password from the terminal
// (twice) or a file's first line.
int passwordCommand(const std::vector<std::string>& args) {
  // --merchant is accepted only while no code has been given. A second code, or --merchant after a
  // plain code, is an unexpected argument.
  std::string config, code, file;
  bool merchant = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--config" && i + 1 < args.size()) config = args[++i];
    else if (args[i] == "--file" && i + 1 < args.size()) file = args[++i];
    else if (args[i] == "--merchant" && i + 1 < args.size() && code.empty()) {
      merchant = true;
      code = args[++i];
    }
    else if (code.empty() && args[i].rfind("--", 0) != 0) code = args[i];
    else {
      std::cerr << "password: unexpected argument " << args[i] << "\n";
      return 2;
    }
  }
  if (config.empty() || code.empty()) {
    std::cerr << "password: name the configuration (--config INI) and the employee code (or --merchant CODE)\n";
    return 2;
  }
  std::string password;
  if (!file.empty()) {
    // Only the first line of the file is used. Trailing carriage returns and spaces are stripped,
    // so a Windows line ending does not become part of the password; leading spaces are kept.
    std::ifstream in(file);
    if (!in || !std::getline(in, password)) {
      std::cerr << "password: cannot read " << file << "\n";
      return 1;
    }
    while (!password.empty() && (password.back() == '\r' || password.back() == ' ')) password.pop_back();
  } else {
    // The prompt names the length limit of the chosen kind of password. Both readings must match
    // before anything is changed.
    password = promptLine(merchant ? "new password (up to 20 characters): " : "new password (up to 6 characters): ", true);
    if (promptLine("the same password again: ", true) != password) {
      std::cerr << "password: the two passwords differ; nothing was changed\n";
      return 1;
    }
  }
  // The password goes unchanged to the merchant or employee setter, whose result is the exit code.
  return merchant ? app::setMerchantPassword(config, code, password, std::cout, std::cerr)
                  : app::setEmployeePassword(config, code, password, std::cout, std::cerr);
}

}  // namespace

namespace {

// answerToolArguments runs first. Every branch below therefore sees a known command, with no help
// request and no option it refuses, and args is never empty by the end.
int run(const std::vector<std::string>& args) {
  if (const std::optional<int> answered = app::answerToolArguments(args, std::cout, std::cerr)) return *answered;
  if (args.size() >= 3 && args[0] == "table" && args[1] == "dump" && args.size() == 3)
    return app::tableDump(args[2], std::cout, std::cerr);
  if (args.size() >= 3 && args[0] == "table" && args[1] == "verify") {
    std::vector<std::string> rest(args.begin() + 2, args.end());
    std::string alias;
    // Only the first --alias followed by a value is taken out. The first remaining word is then
    // the table, and the rest are index paths.
    for (size_t i = 0; i + 1 < rest.size(); ++i)
      if (rest[i] == "--alias") {
        alias = rest[i + 1];
        rest.erase(rest.begin() + static_cast<long>(i), rest.begin() + static_cast<long>(i) + 2);
        break;
      }
    // "table verify --alias X" with no file left gives the usage lines.
    if (rest.empty()) return app::toolUsage("table verify", std::cerr);
    return app::tableVerify(rest[0], {rest.begin() + 1, rest.end()}, alias, std::cout, std::cerr);
  }
  if (!args.empty() && args[0] == "init") return initCommand({args.begin() + 1, args.end()});
  // check takes exactly one argument, the configuration path; other shapes fall through to the
  // usage at the end.
  if (args.size() == 2 && args[0] == "check") return checkCommand(args[1]);
  if (!args.empty() && args[0] == "password") return passwordCommand({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "scale") return app::scaleCommand({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "ticket") return app::ticketCommand({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "close") return app::closeCommand({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "report") return app::reportCommand({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "reindex") return app::reindexCommand({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "audit") return app::auditCommand({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "backup") return app::backupCommand({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "restore") return app::restoreCommand({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "transfer") return app::transferCommand({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "line") return app::lineCommand({args.begin() + 1, args.end()});
  // A width that is not a number makes stoi throw, which is reported here with exit 1 rather than
  // 2.
  if (args.size() == 4 && args[0] == "widen") {
    try {
      int width = std::stoi(args[3]);
      // The result tells whether the field was widened or was already at least that wide.
      bool changed = storage::widenCharacterField(args[1], args[2], width);
      std::cout << args[1] << ": " << args[2] << (changed ? " widened to " + args[3] : std::string(" already wide enough"))
                << "\n";
      return 0;
    } catch (const std::exception& e) {
      std::cerr << "widen: " << e.what() << "\n";
      return 1;
    }
  }
  if (!args.empty() && args[0] == "eval") {
    app::EvalRequest request;
    if (!app::parseEvalArguments({args.begin() + 1, args.end()}, request, std::cerr)) return 2;
    return app::evalExpressions(request, std::cout, std::cerr);
  }
  // Without COUNT, the record count is whatever SampleYard holds by default.
  if (args.size() >= 3 && args[0] == "sample" && args[1] == "weighings") {
    storage::SampleYard yard;
    if (args.size() >= 4) {
      char* end = nullptr;
      long n = std::strtol(args[3].c_str(), &end, 10);
      // The whole argument must be digits, because end has to reach the terminator, and the value
      // must be in the range 0 to 100000000. Anything else gives exit 2.
      if (!end || *end || n < 0 || n > 100000000) {
        std::cerr << "sample weighings: COUNT must be a whole number from 0 to 100000000\n";
        return 2;
      }
      yard.records = static_cast<uint32_t>(n);
    }
    try {
      storage::writeSampleWeighings(args[2], yard);
      std::cout << args[2] << ": " << yard.records << " weighings written\n";
      // Each index path returned by buildWeighingIndexes is printed as built.
      for (const auto& ix : storage::buildWeighingIndexes(args[2])) std::cout << ix << ": built\n";
      return 0;
    } catch (const std::exception& e) {
      std::cerr << "sample weighings: " << e.what() << "\n";
      return 1;
    }
  }
  // Known commands whose arguments fit none of the shapes above get their usage lines and exit 2;
  // args[0] exists because empty arguments were answered first.
  return app::toolUsage(args[0], std::cerr);
}

}  // namespace

// A failure no command caught (a damaged file met where it was not expected) ends the run with
// its description instead of an abort.
int main(int argc, char** argv) {
  try {
    // argv[0] is the program's own path and is skipped.
    return run({argv + 1, argv + argc});
  } catch (const std::exception& e) {
    std::cerr << "yardscale-tool: " << e.what() << "\n";
    return 1;
  }
}
