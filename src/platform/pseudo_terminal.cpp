/*
 * Opens a Unix98 pseudo-terminal master, names its slave device and moves bytes through the master
 * without blocking. The object owns the master descriptor and closes it on destruction.
 */
#include "platform/pseudo_terminal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

std::unique_ptr<PseudoTerminal> PseudoTerminal::open(std::string& why) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  // grantpt and unlockpt must both succeed before the slave can be opened; the errno of whichever
  // step failed goes into why.
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    why = std::string("no pseudo-terminal: ") + std::strerror(errno);
    if (master >= 0) ::close(master);
    return nullptr;
  }
  char name[128];
  if (::ptsname_r(master, name, sizeof name) != 0) {
    why = std::string("no pseudo-terminal name: ") + std::strerror(errno);
    ::close(master);
    return nullptr;
  }
  // The master side passes bytes through unchanged.
  termios t {};
  // Failing to read the attributes is not an error; the terminal then keeps its defaults.
  if (::tcgetattr(master, &t) == 0) {
    ::cfmakeraw(&t);
    ::tcsetattr(master, TCSANOW, &t);
  }
  return std::unique_ptr<PseudoTerminal>(new PseudoTerminal(master, name));
}

PseudoTerminal::~PseudoTerminal() {
  if (master_ >= 0) ::close(master_);
}

bool PseudoTerminal::write(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // After a short write, the next write continues where it stopped.
    const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) done += static_cast<size_t>(n);
    else if (n < 0 && errno == EINTR) continue;
    else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;  // nobody reads: dropped
    else return n < 0 && errno == EIO;  // no slave open at the moment
  }
  return true;
}

size_t PseudoTerminal::read(char* buffer, size_t max) {
  const ssize_t n = ::read(master_, buffer, max);
  // Every failure, including EAGAIN when nothing waits and EIO when no slave is open, reads as 0,
  // the same as no data.
  return n > 0 ? static_cast<size_t>(n) : 0;
}

}  // namespace platform
