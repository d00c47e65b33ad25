// The options every command line of the two programs shares: --help and --version, a help text
// drawn from a command's description, and the check that refuses an option a command does not
// take with a line that names it.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct OptionHelp {
  std::string_view name;   // "--config"
  std::string_view value;  // what follows it ("INI"); empty for an option that stands alone
  std::string_view text;   // what it does
};

struct CommandHelp {
  std::string_view name;                // the command's words ("backup records"); empty for a program
  std::vector<std::string_view> forms;  // each way of calling it, after the program's and command's names
  std::string_view text;                // what it does, in a few lines
  std::vector<OptionHelp> options;      // besides --help (and --version, on a program)
};

// The version of the project these programs were built from ("0.1").
const char* programVersion();

// "usage: PROGRAM NAME FORM" a line for each form.
void printForms(std::string_view program, const CommandHelp& command, std::ostream& out);
// The forms, the text and a line for each option.
void printHelp(std::string_view program, const CommandHelp& command, std::ostream& out);

// The first argument that looks like an option ("--" and more) and is neither one of command's
// options, nor --help, nor the value of an option that takes one; empty when there is none.
std::string unknownOption(const CommandHelp& command, const std::vector<std::string>& args);
// Whether --help stands among args as an option (not as an option's value).
bool asksForHelp(const CommandHelp& command, const std::vector<std::string>& args);

// Answers a program's own options: --help (the help on out), --version ("PROGRAM VERSION" on
// out) and an option command does not take (a line on err). The exit code when answered;
// nothing when the program is to run.
std::optional<int> answerProgramOptions(std::string_view program, const CommandHelp& command,
                                        const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The line that refuses an unknown option, on err; the exit code of bad arguments (2).
int refuseOption(std::string_view program, const CommandHelp& command, const std::string& option, std::ostream& err);

}  // namespace app
