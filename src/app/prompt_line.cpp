/*
 * Shows the prompt on standard error, then reads one line from standard input, with echo turned
 * off only while reading when hidden is asked for.
 */
#include "app/prompt_line.h"

#include <iostream>
#include <optional>

#include "platform/terminal.h"

namespace app {

std::string promptLine(const char* prompt, bool hidden) {
  std::cerr << prompt << std::flush;
  std::optional<platform::EchoOff> quiet;
  if (hidden) quiet.emplace();
  std::string line;
  std::getline(std::cin, line);
  // The typed newline was not shown, so one is written once echo is released.
  if (quiet && quiet->active()) {
    quiet.reset();
    std::cerr << "\n";
  }
  return line;
}

}  // namespace app
