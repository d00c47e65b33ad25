// The tool's command lines: every command answers --help with its options and refuses an option
// it does not take in one line, and the manual page documents every command and option.
#include <gtest/gtest.h>

#include <string>

#include "app/tool_commands.h"
#include "platform/process.h"
#include "support/test_support.h"

namespace {

// The command's words as arguments, then more.
std::vector<std::string> argumentsOf(const app::CommandHelp& command, std::vector<std::string> more) {
  std::vector<std::string> args;
  std::string words(command.name);
  for (size_t start = 0, space; start <= words.size(); start = space + 1) {
    space = words.find(' ', start);
    if (space == std::string::npos) space = words.size();
    args.push_back(words.substr(start, space - start));
  }
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST(ToolHelp, EachCommandAnswersHelpAndRefusesAnOptionItDoesNotTake) {
  for (const app::CommandHelp& command : app::toolCommands()) {
    const std::string name(command.name);
    const platform::ProcessResult help = platform::runProcess(YARDSCALE_TOOL, argumentsOf(command, {"--help"}));
    EXPECT_EQ(help.exitCode, 0) << name << ": " << help.output;
    for (const app::OptionHelp& option : command.options)
      EXPECT_NE(help.output.find("\n  " + std::string(option.name) + " "), std::string::npos)
          << name << " " << option.name << ": " << help.output;
    // Put where the command's first argument goes and after its last.
    for (const std::vector<std::string>& more : {std::vector<std::string>{"--no-such-option", "x"},
                                                 std::vector<std::string>{"x", "--no-such-option"}}) {
      const platform::ProcessResult bad = platform::runProcess(YARDSCALE_TOOL, argumentsOf(command, more));
      EXPECT_EQ(bad.exitCode, 2) << name;
      EXPECT_EQ(bad.output, "yardscale-tool " + name + ": unknown option --no-such-option (yardscale-tool " + name +
                                " --help lists the options)\n");
    }
  }
}

// An option's value that looks like an option is the value, not an unknown option; --help as a
// value is no request for help.
TEST(ToolHelp, AValueIsNotTakenForAnOption) {
  const platform::ProcessResult r =
      platform::runProcess(YARDSCALE_TOOL, {"eval", "--table", "--help", "--alias", "--x", "1"});
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_EQ(r.output.find("unknown option"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("usage:"), std::string::npos) << r.output;
}

TEST(ToolHelp, TheToolsOwnOptionsAndUnknownCommands) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string output;  // its beginning
  };
  const Case cases[] = {
      {{"--version"}, 0, std::string("yardscale-tool ") + app::programVersion() + "\n"},
      {{"--help"}, 0, "usage: yardscale-tool COMMAND [ARGUMENTS]\n"},
      {{}, 2, "usage: yardscale-tool COMMAND [ARGUMENTS]\n"},
      {{"--verbose"}, 2, "yardscale-tool: unknown option --verbose (yardscale-tool --help lists the commands)\n"},
      {{"frobnicate"}, 2, "yardscale-tool: unknown command frobnicate (yardscale-tool --help lists the commands)\n"},
      {{"backup"}, 2, "yardscale-tool backup: name one of records, codes (yardscale-tool backup --help lists them)\n"},
      {{"backup", "all"}, 2,
       "yardscale-tool backup: unknown command all; name one of records, codes (yardscale-tool backup --help lists them)\n"},
      {{"backup", "--help"}, 0, "usage: yardscale-tool backup records "},
  };
  for (const Case& c : cases) {
    const platform::ProcessResult r = platform::runProcess(YARDSCALE_TOOL, c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
    EXPECT_EQ(r.output.substr(0, c.output.size()), c.output);
  }
}

// Each command has its section in the manual page, and the section names each of its options.
TEST(ToolHelp, TheManualPageDocumentsEveryCommandAndOption) {
  const std::string page = testsupport::readFile(YARDSCALE_TOOL_MANUAL);
  auto troff = [](std::string_view text) {
    std::string escaped;
    for (char c : text) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
    return escaped;
  };
  for (const app::CommandHelp& command : app::toolCommands()) {
    const std::string name(command.name);
    const std::string heading = name.find(' ') == std::string::npos ? ".SS " + name + "\n" : ".SS \"" + name + "\"\n";
    const size_t start = page.find(heading);
    ASSERT_NE(start, std::string::npos) << "no section for " << name;
    const std::string section = page.substr(start, page.find("\n.S", start + heading.size()) - start);
    for (const app::OptionHelp& option : command.options)
      EXPECT_NE(section.find(troff(option.name)), std::string::npos) << name << " " << option.name;
  }
}

}  // namespace
