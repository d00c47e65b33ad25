// The commands of yardscale-tool as its help, its usage lines and its check of options know them,
// and the answer to the options every command takes (--help, an option it does not take).
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"

namespace app {

constexpr std::string_view kToolName = "yardscale-tool";

// Every command, in the order the help lists them. A command of two words ("backup records")
// is listed apart from its siblings.
const std::vector<CommandHelp>& toolCommands();

// The usage lines of the commands named by words ("report", or "backup" for both backups) on
// err; the exit code of bad arguments (2).
int toolUsage(std::string_view words, std::ostream& err);

// The whole help (every command's usage and how to learn more) on out.
void printToolHelp(std::ostream& out);

// Answers the arguments the commands leave to this: --help and --version of the tool, --help of
// a command, an unknown command, a command of two words given only its first, and an option the
// command does not take (a line on err). The exit code when answered; nothing when the command
// is to run.
std::optional<int> answerToolArguments(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace app
