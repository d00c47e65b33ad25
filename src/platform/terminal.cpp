/*
 * Turns off echo on standard input's terminal for an EchoOff's lifetime and restores the saved
 * settings in its destructor.
 */
#include "platform/terminal.h"

#include <termios.h>
#include <unistd.h>

namespace platform {

bool inputIsTerminal() { return ::isatty(STDIN_FILENO) != 0; }
bool errorIsTerminal() { return ::isatty(STDERR_FILENO) != 0; }

EchoOff::EchoOff() {
  auto old = std::make_unique<::termios>();
  if (!inputIsTerminal() || ::tcgetattr(STDIN_FILENO, old.get()) != 0) return;
  ::termios quiet = *old;
  quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  // Set only after the old settings were read, so a non-terminal leaves saved_ empty and nothing
  // is restored.
  saved_ = std::move(old);
}

EchoOff::~EchoOff() {
  if (saved_) ::tcsetattr(STDIN_FILENO, TCSANOW, saved_.get());
}

}  // namespace platform
