/*
 * Implements non-blocking TCP connections that stand in for a serial line, and a listener that
 * hands out accepted ones. A connection resolves its address once, copies every resolved address
 * and starts the first; progress(), run at the start of each read and inside each write, checks a
 * pending connect without waiting, moves to the next address on a refusal, and then flushes out_,
 * the bytes the socket has not yet taken. fail() moves the port to Broken, drops pending output
 * and keeps only the first reason. close() sends what it can and drains unread input before
 * closing the socket.
 */
#include "platform/tcp_port.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <poll.h>
#include <unistd.h>

namespace platform {

namespace {

// What a peer that takes nothing may leave unsent before the connection counts as broken: far
// more than the lines that wait for one answer.
constexpr size_t kMostUnsent = size_t{1} << 20;
// Length of the queue in which the system holds incoming connections until accept() takes them.
constexpr int kBacklog = 4;

// Lines are short and each waits for an answer: send them at once.
void sendPromptly(int fd) {
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Formats an accepted peer's address as host:port; a family other than IPv4 or IPv6 gives "?" with
// port 0.
std::string addressText(const sockaddr_storage& a) {
  char host[INET6_ADDRSTRLEN] = "?";
  int port = 0;
  if (a.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(a);
    ::inet_ntop(AF_INET, &v4.sin_addr, host, sizeof host);
    port = ntohs(v4.sin_port);
  } else if (a.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(a);
    ::inet_ntop(AF_INET6, &v6.sin6_addr, host, sizeof host);
    port = ntohs(v6.sin6_port);
  }
  return HostPort{host, port}.text();
}

// The addresses of host:port, or the resolver's reason.
bool lookUp(const HostPort& address, bool passive, addrinfo*& found, std::string& why) {
  addrinfo hints {};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // AI_NUMERICSERV because the port is always passed as digits, so no service lookup happens;
  // AI_PASSIVE asks for addresses fit for bind() when listening. On success the caller must
  // release found with freeaddrinfo().
  hints.ai_flags = AI_NUMERICSERV | (passive ? AI_PASSIVE : 0);
  const int r = ::getaddrinfo(address.host.c_str(), std::to_string(address.port).c_str(), &hints, &found);
  if (r == 0) return true;
  // EAI_SYSTEM means the resolver's reason is in errno rather than in its own code.
  why = address.text() + ": " + (r == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(r));
  return false;
}

// The address of a host:port text, or why it is none.
std::optional<HostPort> addressOf(const std::string& text, std::string& why) {
  const HostPortReading reading = readHostPort(text);
  if (reading.ok()) return reading.address;
  // The reason quotes the text as given, before the reader's fault text.
  why = "\"" + text + "\": " + faultText(reading.fault);
  return std::nullopt;
}

}  // namespace

TcpPort::TcpPort(int fd, State state, std::string peer) : fd_(fd), state_(state), peer_(std::move(peer)) {}

TcpPort::~TcpPort() { close(); }

std::unique_ptr<TcpPort> TcpPort::connect(const std::string& hostPort, std::string& why) {
  const std::optional<HostPort> address = addressOf(hostPort, why);
  return address ? connect(*address, why) : nullptr;
}

std::unique_ptr<TcpPort> TcpPort::connect(const HostPort& address, std::string& why) {
  addrinfo* found = nullptr;
  if (!lookUp(address, false, found, why)) return nullptr;
  // The port starts with no socket, so destroying it on a failed start has nothing to close.
  std::unique_ptr<TcpPort> port(new TcpPort(-1, State::Connecting, address.text()));
  for (const addrinfo* a = found; a; a = a->ai_next) {
    Address one {};
    // The addresses are copied so the resolver's list can be freed now while progress() can still
    // try them later; sockaddr_storage is large enough for any family's address.
    std::memcpy(&one.address, a->ai_addr, a->ai_addrlen);
    one.size = a->ai_addrlen;
    port->addresses_.push_back(one);
  }
  ::freeaddrinfo(found);
  int error = 0;
  if (!port->startNext(error)) {
    why = address.text() + ": " + std::strerror(error);
    return nullptr;
  }
  return port;
}

bool TcpPort::startNext(int& error) {
  error = ECONNREFUSED;
  while (nextAddress_ < addresses_.size()) {
    const Address& a = addresses_[nextAddress_++];
    const int fd = ::socket(a.address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      error = errno;
      continue;
    }
    sendPromptly(fd);
    int r;
    // Retried while a signal interrupts the call.
    do r = ::connect(fd, reinterpret_cast<const sockaddr*>(&a.address), a.size);
    while (r != 0 && errno == EINTR);
    // EINPROGRESS is the usual answer of a non-blocking socket; the outcome is learned later in
    // progress().
    if (r == 0 || errno == EINPROGRESS) {
      fd_ = fd;
      state_ = r == 0 ? State::Open : State::Connecting;
      return true;
    }
    error = errno;
    ::close(fd);
  }
  return false;
}

void TcpPort::progress() {
  if (state_ == State::Connecting) {
    // A timeout of 0 never waits; the socket becomes writable once the connect ends, whether it
    // succeeded or failed.
    pollfd p {fd_, POLLOUT, 0};
    if (::poll(&p, 1, 0) <= 0) return;
    int error = 0;
    socklen_t size = sizeof error;
    // SO_ERROR holds the connect's result; when it cannot be read, getsockopt's own errno stands
    // in.
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
    if (error == 0) {
      state_ = State::Open;
    } else {
      // This address refused: on to the host's next one.
      ::close(fd_);
      fd_ = -1;
      int next = 0;
      // When no address is left, the reason reported is this address's error; when another is
      // starting, the state stays Connecting and its socket is polled on a later call.
      if (!startNext(next)) fail(error);
      return;
    }
  }
  // A connection that came up in this same call sends its kept bytes at once.
  if (state_ == State::Open) flush();
}

void TcpPort::flush() {
  while (!out_.empty()) {
    // A partial send erases only the taken prefix, so the order of bytes is kept across calls.
    const ssize_t n = ::send(fd_, out_.data(), out_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      out_.erase(0, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A full socket keeps the bytes; only more than kMostUnsent (1048576 bytes) waiting counts
      // as a peer that reads nothing.
      if (out_.size() > kMostUnsent) fail(ENOBUFS);
      return;
    } else {
      // A send that returns 0 without an error is taken as a broken pipe.
      fail(n < 0 ? errno : EPIPE);
      return;
    }
  }
}

void TcpPort::fail(int error) {
  // A closed port stays Closed, so a late failure does not mark it Broken.
  if (state_ == State::Closed) return;
  state_ = State::Broken;
  errors_ |= kConnectionLost;
  out_.clear();
  // Only the first reason is kept; error 0 stands for an orderly close by the peer and ENOBUFS for
  // the unsent limit.
  if (fault_.empty())
    fault_ = peer_ + ": " +
             (error == 0 ? std::string("the other side closed the connection")
                         : error == ENOBUFS ? std::string("the other side takes nothing") : std::strerror(error));
}

size_t TcpPort::read(char* buffer, size_t max) {
  // Progress runs first, so a caller that only reads still brings the connection up and sends what
  // was kept.
  progress();
  if (state_ != State::Open || max == 0) return 0;
  for (;;) {
    const ssize_t n = ::recv(fd_, buffer, max, MSG_DONTWAIT);
    if (n > 0) return static_cast<size_t>(n);
    // recv returning 0 means the other side closed the connection.
    if (n == 0) fail(0);
    else if (errno == EINTR) continue;
    else if (errno != EAGAIN && errno != EWOULDBLOCK) fail(errno);
    return 0;
  }
}

bool TcpPort::write(const char* data, size_t size) {
  if (state_ == State::Broken || state_ == State::Closed) {
    errors_ |= kWriteFailed;
    return false;
  }
  // The whole block is kept before anything is sent, so it goes out after the bytes kept earlier.
  out_.append(data, size);
  progress();
  // While connecting nothing is flushed, so the unsent limit is checked here; once open, flush()
  // checks it.
  if (state_ == State::Connecting && out_.size() > kMostUnsent) fail(ENOBUFS);
  if (state_ == State::Broken) {
    errors_ |= kWriteFailed;
    return false;
  }
  return true;
}

int TcpPort::takeErrors() {
  // A broken connection is reported on every call, while kWriteFailed is reported once and
  // cleared.
  const int e = errors_ | (state_ == State::Broken ? kConnectionLost : 0);
  errors_ = 0;
  return e;
}

void TcpPort::close() {
  // Flushing and draining happen only on an open connection; a second close finds fd_ at -1 and
  // does nothing.
  if (fd_ >= 0 && state_ == State::Open) {
    flush();
    // What the other side sent and nobody read is taken off first: closing over it would reset
    // the connection, and the other side could lose what was sent to it last.
    char buffer[4096];
    while (::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
    }
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  out_.clear();
  state_ = State::Closed;
}

std::unique_ptr<TcpListener> TcpListener::listen(const std::string& hostPort, std::string& why) {
  const std::optional<HostPort> address = addressOf(hostPort, why);
  return address ? listen(*address, why) : nullptr;
}

std::unique_ptr<TcpListener> TcpListener::listen(const HostPort& address, std::string& why) {
  addrinfo* found = nullptr;
  if (!lookUp(address, true, found, why)) return nullptr;
  // The reason given when the lookup yields no address to try.
  int error = EADDRNOTAVAIL;
  for (const addrinfo* a = found; a; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      error = errno;
      continue;
    }
    // A server started again at once finds its port free though the last calls linger.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // The first address that both binds and listens is used; the others are not tried.
    if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, kBacklog) == 0) {
      sockaddr_storage bound {};
      socklen_t size = sizeof bound;
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size);
      const int port = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<const sockaddr_in6&>(bound).sin6_port)
                                                   : ntohs(reinterpret_cast<const sockaddr_in&>(bound).sin_port);
      ::freeaddrinfo(found);
      return std::unique_ptr<TcpListener>(new TcpListener(fd, port));
    }
    error = errno;
    ::close(fd);
  }
  ::freeaddrinfo(found);
  why = address.text() + ": " + std::strerror(error);
  return nullptr;
}

TcpListener::~TcpListener() { close(); }

std::unique_ptr<TcpPort> TcpListener::accept() {
  if (fd_ < 0) return nullptr;
  for (;;) {
    sockaddr_storage peer {};
    socklen_t size = sizeof peer;
    // The listening socket is non-blocking, so with nobody waiting accept4 fails at once and
    // nullptr is returned; the new socket is non-blocking and close-on-exec and starts Open.
    const int fd = ::accept4(fd_, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0) {
      sendPromptly(fd);
      return std::unique_ptr<TcpPort>(new TcpPort(fd, TcpPort::State::Open, addressText(peer)));
    }
    // A caller that gave up before it was taken is passed over; anything else waits for the
    // next step.
    if (errno == EINTR || errno == ECONNABORTED) continue;
    return nullptr;
  }
}

void TcpListener::close() {
  // Setting fd_ to -1 makes a second close, such as the destructor's, do nothing.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace platform
