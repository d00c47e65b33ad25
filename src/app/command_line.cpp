/*
 * Answers the options that every command line shares, and prints the usage and help text from a
 * command's description. firstOption walks the arguments the way a command reads them, skipping
 * the value that follows an option which takes one. The unknown-option check, the --help check and
 * the --version check all go through it, so an option's value is never taken for an option.
 * answerProgramOptions checks --help first, then --version, then unknown options, so --help is
 * answered even when an unknown option is also present.
 */
#include "app/command_line.h"

#include <algorithm>

namespace app {

namespace {

// --help is added to every command's options, so findOption knows it and it is never refused as
// unknown.
constexpr OptionHelp kHelpOption{"--help", "", "shows this help and exits"};

// The option of that name, among command's and --help; null when it takes none of that name.
const OptionHelp* findOption(const CommandHelp& command, std::string_view name) {
  if (name == kHelpOption.name) return &kHelpOption;
  for (const OptionHelp& option : command.options)
    if (option.name == name) return &option;
  return nullptr;
}

std::string prefixOf(std::string_view program, const CommandHelp& command) {
  std::string prefix(program);
  if (!command.name.empty()) prefix += " " + std::string(command.name);
  return prefix;
}

std::string optionLabel(const OptionHelp& option) {
  std::string label(option.name);
  if (!option.value.empty()) label += " " + std::string(option.value);
  return label;
}

// Walks args as the command reads them: an option that takes a value passes over the next
// argument. Returns the first option-like argument for which stop is true, empty when none.
template <typename Stop>
std::string firstOption(const CommandHelp& command, const std::vector<std::string>& args, Stop stop) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Arguments without a leading "--" are passed over, so positional words are never reported as
    // unknown options.
    if (!a.starts_with("--")) continue;
    const OptionHelp* option = findOption(command, a);
    if (stop(option, a)) return a;
    // An unknown option (option null) takes no value, so the next argument is still examined. With
    // {"--config", "--help"}, "--help" is skipped as the value of --config, so asksForHelp is
    // false.
    if (option && !option->value.empty()) ++i;
  }
  return {};
}

}  // namespace

const char* programVersion() { return YARDSCALE_VERSION; }

void printForms(std::string_view program, const CommandHelp& command, std::ostream& out) {
  const std::string prefix = prefixOf(program, command);
  bool first = true;
  for (std::string_view form : command.forms) {
    // The first form gets "usage: " and the rest get seven spaces, so the forms line up. An empty
    // form prints the prefix alone, with no trailing blank.
    out << (first ? "usage: " : "       ") << prefix << (form.empty() ? "" : " ") << form << "\n";
    first = false;
  }
}

void printHelp(std::string_view program, const CommandHelp& command, std::ostream& out) {
  printForms(program, command, out);
  if (!command.text.empty()) out << "\n" << command.text << "\n";
  std::vector<const OptionHelp*> options;
  for (const OptionHelp& option : command.options) options.push_back(&option);
  options.push_back(&kHelpOption);
  size_t width = 0;
  // The width of the widest label sets the column where every option's text starts.
  for (const OptionHelp* option : options) width = std::max(width, optionLabel(*option).size());
  out << "\noptions:\n";
  for (const OptionHelp* option : options) {
    const std::string label = optionLabel(*option);
    // Each text starts two spaces past the widest label. With labels "--config INI" (12) and
    // "--help" (6), --help is followed by 12-6+2 = 8 spaces.
    out << "  " << label << std::string(width - label.size() + 2, ' ') << option->text << "\n";
  }
}

std::string unknownOption(const CommandHelp& command, const std::vector<std::string>& args) {
  return firstOption(command, args, [](const OptionHelp* option, const std::string&) { return option == nullptr; });
}

bool asksForHelp(const CommandHelp& command, const std::vector<std::string>& args) {
  return !firstOption(command, args, [](const OptionHelp*, const std::string& a) { return a == kHelpOption.name; })
              .empty();
}

std::optional<int> answerProgramOptions(std::string_view program, const CommandHelp& command,
                                        const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (asksForHelp(command, args)) {
    printHelp(program, command, out);
    return 0;
  }
  // --version must be answered before the unknown-option check: findOption does not know it, so
  // that check would otherwise refuse it.
  if (!firstOption(command, args, [](const OptionHelp*, const std::string& a) { return a == "--version"; }).empty()) {
    out << program << " " << programVersion() << "\n";
    return 0;
  }
  if (const std::string unknown = unknownOption(command, args); !unknown.empty())
    return refuseOption(program, command, unknown, err);
  return std::nullopt;
}

int refuseOption(std::string_view program, const CommandHelp& command, const std::string& option, std::ostream& err) {
  const std::string prefix = prefixOf(program, command);
  err << prefix << ": unknown option " << option << " (" << prefix << " --help lists the options)\n";
  // The exit code 2 is the same one commands give for arguments they cannot use.
  return 2;
}

}  // namespace app
