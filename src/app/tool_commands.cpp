/*
 * Keeps the catalogue of the tool's commands (name, usage forms, description and options) in one
 * static vector, and uses it for everything about arguments that is not a command's own work. From
 * it come the full help, the usage lines and the first check of every command line. A command name
 * has one or two words, and the two-word commands form groups by their first word, which
 * printGroup and secondWords find by prefix. answerToolArguments runs before the dispatcher in
 * tool_main; when it returns nothing, the command's own parser takes the remaining arguments.
 */
#include "app/tool_commands.h"

namespace app {

namespace {

// The options several commands share.
constexpr OptionHelp kConfig{"--config", "INI", "the installation's configuration file (default: kesto.ini of the working folder)"};
// The same option without a default, for the commands where --config is required.
constexpr OptionHelp kConfigNamed{"--config", "INI", "the installation's configuration file"};
constexpr OptionHelp kFromDay{"--from", "DD/MM/YYYY", "the first day"};
constexpr OptionHelp kToDay{"--to", "DD/MM/YYYY", "the last day"};
constexpr OptionHelp kOverwrite{"--overwrite", "", "writes over a file or table that is there"};
constexpr OptionHelp kSet{"--set", "NAME", "the backup set: NAME1.dbf ... NAME9.dbf, NAME0.dbf (1 to 7 of A-Z, 0-9, - and _)"};
// The scale option shared by scale simulate and scale read.
constexpr OptionHelp kScale{"--scale", "N", "the scale (1 to 4; default: the installation's own)"};
constexpr OptionHelp kAlias{"--alias", "NAME", "the alias the table is opened under (default: its file name)"};
constexpr OptionHelp kMerchantCode{"--code", "C", "the merchant (ALL for every merchant)"};
// Shared by the line and transfer commands.
constexpr OptionHelp kTimingScale{"--timing-scale", "F", "shortens the line's time limits by the factor F (for tests)"};
constexpr OptionHelp kDevice{"--device", "PATH", "the serial device instead of the configured port's"};

// Prints each command named by words (the command itself, or each of a group) with print.
void printGroup(std::string_view words, std::ostream& out, void (*print)(std::string_view, const CommandHelp&, std::ostream&)) {
  // Tracks whether a block has been printed yet, so blank lines go only between blocks.
  bool first = true;
  for (const CommandHelp& c : toolCommands())
    if (c.name == words || (c.name.starts_with(words) && c.name.size() > words.size() && c.name[words.size()] == ' ')) {
      // Only full help blocks are separated by a blank line; usage lines from printForms follow
      // one another directly.
      if (!first && print == printHelp) out << "\n";
      print(kToolName, c, out);
      first = false;
    }
}

// The second words of the commands whose first word is first ("records, codes" for backup); empty
// when first names no such group.
std::string secondWords(const std::string& first) {
  // Holds the collected second words, with a comma and space between them.
  std::string words;
  for (const CommandHelp& c : toolCommands())
    if (c.name.starts_with(first + " ")) words += (words.empty() ? "" : ", ") + std::string(c.name.substr(first.size() + 1));
  return words;
}

}  // namespace

const std::vector<CommandHelp>& toolCommands() {
  // A function-local static, built once on the first call and returned by reference. That is why
  // answerToolArguments can keep a pointer to an entry. The order of the entries is the order of
  // the help.
  static const std::vector<CommandHelp> commands = {
      {"init",
       {"DIR [--demo] [--admin-file FILE]"},
       "Prepares a new installation in DIR: the configuration DIR/kesto.ini, the folders tables, data,\n"
       "backup and work, every table empty with its indexes, the sample ticket forms, the report\n"
       "definitions and pictures, the sound files (spoken by espeak-ng when it is installed) and a first\n"
       "administrator, whose code and password (twice) it asks for on the terminal. An installation\n"
       "that is there is never touched.",
       {{"--demo", "", "adds three weeks of sample data and prints the demo passwords"},
        {"--admin-file", "FILE", "reads the administrator's code (first line) and password (second line) from FILE"}}},
      {"check",
       {"CONFIG"},
       "Verifies every table and index of the installation of the configuration file CONFIG, lists day\n"
       "records that share a merchant and a day, and tells whether the first day to recalculate is\n"
       "known. Exit 0 when the installation is sound, 1 otherwise.",
       {}},
      {"password",
       {"--config INI CODE [--file F]", "--config INI --merchant CODE [--file F]"},
       "Sets an employee's password (up to 6 characters, asked twice on the terminal), widening an old\n"
       "six-character PASS_W first; recovers a forgotten administrator password and lets the employees\n"
       "of tables brought from another program log in. With --merchant, a merchant's transfer password\n"
       "(up to 20 characters).",
       {kConfigNamed,
        {"--merchant", "CODE", "sets the transfer password of the merchant CODE"},
        {"--file", "F", "takes the password from the first line of F"}}},
      {"table dump", {"FILE"}, "Prints a table's header, its fields and every record.", {}},
      {"table verify",
       {"[--alias NAME] FILE [INDEX...]"},
       "Checks a table and each index given against it. Exit 0 when sound, 1 otherwise.",
       {kAlias}},
      {"widen",
       {"FILE FIELD WIDTH"},
       "Widens a character field of an old table (employee.dbf PASS_W 128 holds password hashes; its\n"
       "employees then need new passwords, which password sets).",
       {}},
      {"eval",
       {"[--config INI] [--table FILE [--alias NAME] [--recno N]] EXPR..."},
       "Evaluates stored expressions and prints each value after its type letter; with --config under\n"
       "the installation's settings and with the program's named routines.",
       {{"--config", "INI", "loads the installation's configuration as the program does"},
        {"--table", "FILE", "opens the table first"},
        kAlias,
        {"--recno", "N", "goes to record N of the table"}}},
      {"sample weighings",
       {"FILE [COUNT]"},
       "Writes a generated weighing table of COUNT records (1000 unless given) with its three indexes.",
       {}},
      {"scale simulate",
       {"(--pty [--link PATH] | --device PATH) [--config INI [--scale N]] [--line SETTINGS] [--sign-bit |\n"
        "    --minus-in-field] [--status N] [--weights W[*N],...] [--rate FRAMES] [--trailer TEXT]\n"
        "    [--fault none|noise|control|silent|no-start] [--frames N]"},
       "A weighbridge indicator. Without a script each reading that opens the line meets a truck driving\n"
       "on (moving weights, then steady), loaded and then the same truck empty. A weight in kg typed on\n"
       "standard input and Enter puts it on the platform and holds it; auto and Enter gives the trucks\n"
       "(or the script) back. With --config its frames are those the installation reads.",
       {{"--pty", "", "plays on a new pseudo-terminal and prints its device"},
        {"--link", "PATH", "links the pseudo-terminal's device at PATH"},
        {"--device", "PATH", "plays on a serial device"},
        {"--config", "INI", "frames as the installation's scale reads them"},
        kScale,
        {"--line", "SETTINGS", "the scale's line settings (e.g. 09600,E,7,1,002,005,005)"},
        {"--sign-bit", "", "the minus sign as a bit of the status character"},
        {"--minus-in-field", "", "the minus sign inside the weight field"},
        {"--status", "N", "the status character's value"},
        {"--weights", "W[*N],...", "plays a script in a loop: weight W for N frames, ..."},
        {"--rate", "FRAMES", "frames a second (default 10, at most 1000)"},
        {"--trailer", "TEXT", "the characters after each frame (escapes such as \\r)"},
        {"--fault", "KIND", "the faults of real lines: none, noise, control, silent or no-start"},
        {"--frames", "N", "stops after N frames"}}},
      {"scale read",
       {"--config INI [--scale N] [--seconds S]"},
       "The installer's test: reads the configured scale with the program's reading core, prints each\n"
       "weight and state beside the frame as it came, and ends with the first stable weight, or says why\n"
       "there is none (no signal, no such device, no permission: the user belongs in the dialout group,\n"
       "a baud rate no port runs at). Exit 0 with a stable weight, 1 otherwise.",
       {kConfigNamed, kScale, {"--seconds", "S", "how long to wait for a stable weight (default 30)"}}},
      {"ticket",
       {"--kind N --ticket NNNNNN --pdf FILE [--config INI]"},
       "Prints a stored weighing ticket (kinds 1 to 6) or document (7 deposit, 8 withdrawal, 9 stock\n"
       "adjustment) from the installation's form to a PDF file.",
       {{"--kind", "N", "the kind of transaction, 1 to 9"},
        {"--ticket", "NNNNNN", "the ticket or document number"},
        {"--pdf", "FILE", "the PDF file to write"},
        kConfig}},
      {"close",
       {"--config INI [--to DD/MM/YYYY] [--terms-changed]"},
       "Runs the period closing without a window, from the first day not closed to the day given\n"
       "(today's business day by default), spans over 60 days as successive closings. Exit 0 done,\n"
       "1 failed, 2 the period cannot be closed.",
       {kConfig,
        {"--to", "DD/MM/YYYY", "the last day to close"},
        {"--terms-changed", "", "closes with this station's terms when they differ from the last closing's"}}},
      {"report",
       {"--config INI --report CODE [--from-code C] [--to-code C] [--from DD/MM/YYYY] [--to DD/MM/YYYY]\n"
        "    [--user CODE] [--no-close] [--pdf FILE] [--csv FILE]"},
       "Prints a report of the report list without a window, to a PDF file, a CSV file or both. The\n"
       "pending period closing runs first unless --no-close. Exit 0 written, 1 failed, 2 bad arguments,\n"
       "3 nothing to print.",
       {kConfig,
        {"--report", "CODE", "the report's code in the report list"},
        {"--from-code", "C", "the first code of the range (default: the table's first)"},
        {"--to-code", "C", "the last code of the range (default: the table's last)"},
        {"--from", "DD/MM/YYYY", "the first day, for reports with dates (default: today)"},
        {"--to", "DD/MM/YYYY", "the last day, for reports with dates (default: today)"},
        {"--user", "CODE", "names the run's work files"},
        {"--no-close", "", "prints without running the pending closing first"},
        {"--pdf", "FILE", "the PDF file to write"},
        {"--csv", "FILE", "the CSV file to write (UTF-8)"}}},
      {"reindex",
       {"--config INI [--groups 1234]"},
       "The file maintenance: each table of the groups held alone, its marked records removed and every\n"
       "index built anew. Exit 0 all done, 1 a table skipped or failed, 2 bad arguments.",
       {kConfig,
        {"--groups", "DIGITS", "the groups, each digit once: 1 weighings, 2 deposits and withdrawals,\n"
                               "3 stock adjustments, the audit trail and the day records, 4 code tables"}}},
      {"backup records",
       {"--config INI --from DD/MM/YYYY --to DD/MM/YYYY --set NAME [--overwrite]"},
       "Copies the working records of those days into a backup set in the backup folder. Exit 0 all\n"
       "done, 1 a table skipped or failed, 2 bad arguments.",
       {kConfig, kFromDay, kToDay, kSet, kOverwrite}},
      {"backup codes",
       {"--config INI [--overwrite]"},
       "Copies the five code tables into the backup folder.",
       {kConfig, kOverwrite}},
      {"restore records",
       {"--config INI --set NAME"},
       "Adds back the backup set's records the tables lack (the next closing recalculates from the\n"
       "first day brought back).",
       {kConfig, kSet}},
      {"restore codes",
       {"--config INI [--overwrite]"},
       "Puts the code tables back from the backup folder.",
       {kConfig, kOverwrite}},
      {"audit export",
       {"--config INI --from DD/MM/YYYY --to DD/MM/YYYY FILE [--overwrite]"},
       "Writes the audit trail's entries of those days, in order, as comma-delimited text to FILE.",
       {kConfig, kFromDay, kToDay, kOverwrite}},
      {"line emulate",
       {"(--modem | --cable) [--link A B] [--fault F --seed N] [--timing-scale F]"},
       "Two pseudo-terminals joined as two modems on a telephone line or as a null-modem cable, for a\n"
       "transfer's server and client on one machine; prints both devices.",
       {{"--modem", "", "two modems (AT commands, a call to answer)"},
        {"--cable", "", "a null-modem cable"},
        {"--link", "A B", "links the two devices at A and B"},
        {"--fault", "F", "a fault of the line, played from the seed"},
        {"--seed", "N", "the seed of the fault"},
        kTimingScale}},
      {"transfer serve",
       {"--config INI (--modem | --cable | --listen HOST:PORT) [--device PATH] [--once]"},
       "The head office's side of the transfer: answers calls on its modem or cable port (or on a\n"
       "network port). Exit 0 when complete, 1 failed, 2 bad arguments.",
       {kConfigNamed,
        {"--modem", "", "answers calls on the modem"},
        {"--cable", "", "answers on the null-modem cable"},
        {"--listen", "HOST:PORT", "answers on a network port"},
        kDevice,
        {"--once", "", "ends after one call"},
        kTimingScale}},
      {"transfer pull",
       {"--config INI --code C --from DD/MM/YYYY --to DD/MM/YYYY (--phone N | --cable | --host HOST:PORT)\n"
        "    [--device PATH] [--password-file F]"},
       "Pulls a merchant's records (or every merchant's) of a period from the head office and merges\n"
       "them only when the answer was complete. The password is asked on the terminal unless\n"
       "--password-file. Exit 0 when complete, 1 failed or incomplete, 2 bad arguments.",
       {kConfigNamed,
        kMerchantCode,
        kFromDay,
        kToDay,
        {"--phone", "N", "calls the number N through the modem"},
        {"--cable", "", "over the null-modem cable"},
        {"--host", "HOST:PORT", "over the network"},
        kDevice,
        {"--password-file", "F", "takes the transfer password from the first line of F"},
        kTimingScale}},
      {"transfer disk",
       {"write --config INI --code C --from DD/MM/YYYY --to DD/MM/YYYY", "read --config INI --code C"},
       "The transfer by diskette: write on the head office, read on the yard.",
       {kConfigNamed, kMerchantCode, kFromDay, kToDay, kTimingScale}},
  };
  // The same vector is returned on every call.
  return commands;
}

// Prints the usage forms of one command or of a whole group. Because it always returns 2, callers
// can return its result as their exit code. Words that match no command print nothing and still
// give 2.
int toolUsage(std::string_view words, std::ostream& err) {
  printGroup(words, err, printForms);
  return 2;
}

// One line per usage form, so a command with two forms, such as password or transfer disk, takes
// two lines.
void printToolHelp(std::ostream& out) {
  out << "usage: " << kToolName << " COMMAND [ARGUMENTS]\n"
      << "       " << kToolName << " --help | --version\n\n"
      << "The administrator's command line of yardscale. Its commands:\n";
  for (const CommandHelp& c : toolCommands())
    for (std::string_view form : c.forms) out << "  " << c.name << " " << form << "\n";
  out << "\n" << kToolName << " COMMAND --help shows a command's options; the manual page yardscale-tool(1)\n"
      << "tells more.\n";
}

// The order matters. Empty arguments send the help to err with exit 2. --help and --version count
// only as the first argument. Then the command is looked up, and last come the checks of the
// command's own options.
std::optional<int> answerToolArguments(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // With no arguments, the help goes to err and the exit code is 2.
  if (args.empty()) {
    printToolHelp(err);
    return 2;
  }
  if (args[0] == "--help") {
    printToolHelp(out);
    return 0;
  }
  if (args[0] == "--version") {
    out << kToolName << " " << programVersion() << "\n";
    return 0;
  }
  // command points into the static catalogue, and words records how many arguments its name used.
  const CommandHelp* command = nullptr;
  size_t words = 0;
  // A two-word entry matches only when there are at least two arguments and "args[0] args[1]"
  // equals its name; a one-word entry matches args[0]. The loop does not stop at a match, so if
  // two entries matched, the later one would win.
  for (const CommandHelp& c : toolCommands()) {
    const bool twoWords = c.name.find(' ') != std::string_view::npos;
    if (twoWords ? args.size() >= 2 && c.name == args[0] + " " + args[1] : c.name == args[0]) {
      command = &c;
      words = twoWords ? 2 : 1;
    }
  }
  if (!command) {
    // args[0] names a group but no known second word followed. "backup --help" prints the help of
    // every backup command. "backup foo" says "unknown command foo; name one of records, codes". A
    // lone "backup" gives only the list of its members.
    if (const std::string group = secondWords(args[0]); !group.empty()) {
      if (args.size() >= 2 && args[1] == "--help") {
        printGroup(args[0], out, printHelp);
        return 0;
      }
      err << kToolName << " " << args[0] << ": " << (args.size() >= 2 ? "unknown command " + args[1] + "; " : std::string())
          << "name one of " << group << " (" << kToolName << " " << args[0] << " --help lists them)\n";
      return 2;
    }
    // A first word starting with "-" is reported as an unknown option, anything else as an unknown
    // command.
    err << kToolName << ": unknown " << (args[0].starts_with("-") ? "option " : "command ") << args[0] << " ("
        << kToolName << " --help lists the commands)\n";
    return 2;
  }
  // The command's one or two words are dropped, so the option checks see only its own arguments.
  const std::vector<std::string> rest(args.begin() + static_cast<long>(words), args.end());
  // A help request among the remaining arguments, as asksForHelp judges it, prints this command's
  // help on out and exits with 0.
  if (asksForHelp(*command, rest)) {
    printHelp(kToolName, *command, out);
    return 0;
  }
  // The offending option is passed to refuseOption, whose result becomes the exit code.
  if (const std::string unknown = unknownOption(*command, rest); !unknown.empty())
    return refuseOption(kToolName, *command, unknown, err);
  // No answer: the caller dispatches the command with the full argument list.
  return std::nullopt;
}

}  // namespace app
