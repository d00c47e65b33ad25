/*
 * Opens and sets up a serial device for a weighing indicator and moves bytes through it without
 * blocking. open checks that the device is a terminal, claims it exclusively and raises DTR.
 * configure must follow to set speed, framing and raw mode, and falls back to eight bits without
 * parity on pseudo-terminals. read and write record failures in errors_ (1 for read, 2 for write)
 * until takeErrors collects them; close gives up the exclusive claim.
 */
#include "platform/serial_port.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

struct Rate {
  int baud;
  speed_t speed;
};

// Only these rates are accepted, since both supportedBaud and configure go through speedOf.
constexpr Rate kRates[] = {{50, B50},         {75, B75},         {110, B110},       {134, B134},
                           {150, B150},       {200, B200},       {300, B300},       {600, B600},
                           {1200, B1200},     {1800, B1800},     {2400, B2400},     {4800, B4800},
                           {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
                           {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600}};

bool speedOf(int baud, speed_t& speed) {
  for (const Rate& r : kRates)
    if (r.baud == baud) {
      speed = r.speed;
      return true;
    }
  return false;
}

// Unix98 pseudo-terminal slaves have the major numbers 136 to 143.
bool isPseudoTerminal(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) >= 136 && major(st.st_rdev) <= 143;
}

// Maps open's errno to a message; ENXIO and ENODEV are treated like a missing device.
std::string openProblem(const std::string& device, int error) {
  switch (error) {
    case ENOENT:
    case ENXIO:
    case ENODEV: return device + ": no such serial device";
    case EACCES:
    case EPERM: return device + ": no permission to use it (add the user to the dialout group)";
    case EBUSY: return device + ": in use by another program";
    default: return device + ": " + std::strerror(error);
  }
}

}  // namespace

bool supportedBaud(int baud) {
  speed_t s;
  return speedOf(baud, s);
}

std::unique_ptr<PosixSerialPort> PosixSerialPort::open(const std::string& device, std::string& why) {
  // O_NONBLOCK keeps open from waiting for carrier and makes later reads return at once; O_NOCTTY
  // keeps the device from becoming the controlling terminal.
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = openProblem(device, errno);
    return nullptr;
  }
  if (!::isatty(fd)) {
    ::close(fd);
    why = device + ": not a serial device";
    return nullptr;
  }
  // Another program of ours opening it meanwhile is refused (EBUSY) while we hold it.
  ::ioctl(fd, TIOCEXCL);
  // Indicators that wait for DTR start sending once it is up; pseudo-terminals have no such line.
  int dtr = TIOCM_DTR;
  ::ioctl(fd, TIOCMBIS, &dtr);
  return std::unique_ptr<PosixSerialPort>(new PosixSerialPort(fd, device));
}

PosixSerialPort::~PosixSerialPort() { close(); }

bool PosixSerialPort::configure(const LineSettings& s, std::string& why) {
  speed_t speed;
  if (!speedOf(s.baud, speed)) {
    why = device_ + ": the baud rate " + std::to_string(s.baud) + " is not one a serial port can be set to";
    return false;
  }
  // Checked before touching the port, so a rejected setting leaves the line as it was. Example:
  // 7E1 selects sizes[2] = CS7 and sets PARENB, but not PARODD or CSTOPB.
  if (s.dataBits < 5 || s.dataBits > 8 || (s.stopBits != 1 && s.stopBits != 2) ||
      (s.parity != 'N' && s.parity != 'E' && s.parity != 'O')) {
    why = device_ + ": line settings " + std::to_string(s.dataBits) + " data bits, parity " + std::string(1, s.parity) +
          ", " + std::to_string(s.stopBits) + " stop bits cannot be set";
    return false;
  }
  termios t {};
  if (::tcgetattr(fd_, &t) != 0) {
    why = device_ + ": " + std::strerror(errno);
    return false;
  }
  ::cfmakeraw(&t);
  // CLOCAL ignores the modem control lines and CREAD turns the receiver on; clearing CRTSCTS turns
  // off hardware flow control.
  t.c_cflag |= CLOCAL | CREAD;
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
  t.c_cflag |= sizes[s.dataBits - 5];
  if (s.parity != 'N') t.c_cflag |= PARENB;
  if (s.parity == 'O') t.c_cflag |= PARODD;
  if (s.stopBits == 2) t.c_cflag |= CSTOPB;
  // With VMIN and VTIME at zero, read returns at once with whatever has arrived.
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  ::cfsetispeed(&t, speed);
  ::cfsetospeed(&t, speed);
  if (::tcsetattr(fd_, TCSANOW, &t) != 0) {
    // A pseudo-terminal carries no parity and always eight bits; once reopened it refuses to be
    // asked for others. The bytes pass the same either way.
    const int error = errno;
    // The first errno is kept for the message even when the retry fails too.
    bool retried = false;
    // The retry happens only on pseudo-terminals and forces CS8 without parity; the stop bits stay
    // as requested.
    if (isPseudoTerminal(fd_)) {
      t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD);
      t.c_cflag |= CS8;
      retried = ::tcsetattr(fd_, TCSANOW, &t) == 0;
    }
    if (!retried) {
      why = device_ + ": the line settings were refused: " + std::strerror(error);
      return false;
    }
  }
  // Bytes that waited on the line before the port was set are not the indicator's present weight.
  ::tcflush(fd_, TCIFLUSH);
  return true;
}

size_t PosixSerialPort::read(char* buffer, size_t max) {
  // A closed port or max 0 returns 0 without calling read.
  if (fd_ < 0 || max == 0) return 0;
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, max);
    if (n >= 0) return static_cast<size_t>(n);
    if (errno == EINTR) continue;
    // Any failure other than "no data yet" sets bit 1, yet the call still returns 0, the same as
    // no data.
    if (errno != EAGAIN && errno != EWOULDBLOCK) errors_ |= 1;  // EIO: the other side went away
    return 0;
  }
}

bool PosixSerialPort::write(const char* data, size_t size) {
  size_t done = 0;
  while (fd_ >= 0 && done < size) {
    const ssize_t n = ::write(fd_, data + done, size - done);
    if (n > 0) done += static_cast<size_t>(n);
    else if (n < 0 && errno == EINTR) continue;
    else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) ::tcdrain(fd_);
    else {
      errors_ |= 2;
      return false;
    }
  }
  // The loop ends early only when the port has been closed, and then the result is false.
  return done == size;
}

// Returns the bits collected so far and clears them, so each failure is reported once.
int PosixSerialPort::takeErrors() {
  const int e = errors_;
  errors_ = 0;
  return e;
}

void PosixSerialPort::close() {
  // TIOCNXCL lifts the exclusive claim before closing. Setting fd_ to -1 makes repeat calls,
  // including the destructor's, do nothing.
  if (fd_ >= 0) {
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
  }
}

}  // namespace platform
