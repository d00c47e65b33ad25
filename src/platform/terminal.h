// The terminal a command-line program talks to: whether its standard streams are one, and typing
// that the terminal does not echo (passwords).
#pragma once

#include <memory>

struct termios;

namespace platform {

bool inputIsTerminal();
bool errorIsTerminal();

// While it lives, what is typed on standard input's terminal is not echoed; the terminal's
// settings come back when it goes. Nothing changes when standard input is not a terminal.
class EchoOff {
 public:
  EchoOff();
  ~EchoOff();
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;
  // True when the echo was turned off.
  bool active() const { return saved_ != nullptr; }

 private:
  std::unique_ptr<::termios> saved_;
};

}  // namespace platform
