/*
 * Parses and checks host:port text without any name lookup. readHostPort trims blanks and splits
 * at the bracket or the single colon. It then checks the host with inet_pton or the label rules of
 * goodHost, and the port with portOf, stopping at the first fault. The result holds an address
 * only when ok(); faultText words each fault for messages, and HostPort::text writes an address
 * back in the same form.
 */
#include "platform/host_port.h"

#include <arpa/inet.h>

namespace platform {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string_view trimmedBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// inet_pton needs a NUL-terminated string, hence the copy; the 16-byte buffer fits an IPv6
// address.
bool literalOf(int family, std::string_view text) {
  unsigned char address[16];
  return inet_pton(family, std::string(text).c_str(), address) == 1;
}

// Labels of letters, digits and hyphens, none empty, none beginning or ending with a hyphen. A
// host of digits and dots alone is meant as an IPv4 literal and must be one.
bool goodHost(std::string_view host) {
  if (host.find_first_not_of("0123456789.") == std::string_view::npos) return literalOf(AF_INET, host);
  if (host.size() > 253) return false;
  // label counts the current label's length. A dot arriving with label 0 means an empty label
  // (leading or doubled dot); the final check rejects a trailing dot or a trailing hyphen.
  size_t label = 0;
  char previous = '.';
  for (const char c : host) {
    if (c == '.') {
      if (label == 0 || previous == '-') return false;
      label = 0;
    } else if (isLetter(c) || isDigit(c) || c == '-') {
      if (label == 0 && c == '-') return false;
      if (++label > 63) return false;
    } else {
      return false;
    }
    previous = c;
  }
  return label > 0 && previous != '-';
}

int portOf(std::string_view text) {
  // At most five digits, so the sum cannot overflow an int. Zero is the invalid marker, which also
  // rejects "0" itself. Example: "65536" sums to 65536, which is above 65535, so the result is 0.
  if (text.empty() || text.size() > 5) return 0;
  int port = 0;
  for (const char c : text) {
    if (!isDigit(c)) return 0;
    port = port * 10 + (c - '0');
  }
  return port <= 65535 ? port : 0;
}

}  // namespace

std::string HostPort::text() const {
  // Any colon means an IPv6 host, since goodHost never admits one.
  const bool v6 = host.find(':') != std::string::npos;
  return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

HostPortReading readHostPort(std::string_view whole) {
  HostPortReading reading;
  const std::string_view text = trimmedBlanks(whole);
  std::string_view host;
  std::string_view port;
  if (!text.empty() && text.front() == '[') {
    const size_t close = text.find(']');
    // "[::1]" alone or "[::1]x80" fails here. "[::1]:" passes this check with an empty port, which
    // portOf later rejects as BadPort.
    if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':') {
      reading.fault = HostPortFault::NotHostPort;
      return reading;
    }
    host = text.substr(1, close - 1);
    port = text.substr(close + 2);
    if (host.empty()) reading.fault = HostPortFault::MissingHost;
    else if (!literalOf(AF_INET6, host)) reading.fault = HostPortFault::BadHost;
  } else {
    const size_t colon = text.find(':');
    // A second colon marks an unbracketed IPv6 literal such as "::1:80", which is reported as
    // NotHostPort.
    if (colon == std::string_view::npos || text.find(':', colon + 1) != std::string_view::npos) {
      reading.fault = HostPortFault::NotHostPort;
      return reading;
    }
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
    if (host.empty()) reading.fault = HostPortFault::MissingHost;
    else if (!goodHost(host)) reading.fault = HostPortFault::BadHost;
  }
  // Host faults take precedence over port faults. address.host is filled only when the port is
  // good too, so a failed reading keeps an empty host.
  if (reading.fault != HostPortFault::None) return reading;
  reading.address.port = portOf(port);
  if (reading.address.port == 0) reading.fault = HostPortFault::BadPort;
  else reading.address.host = std::string(host);
  return reading;
}

std::string faultText(HostPortFault fault) {
  switch (fault) {
    case HostPortFault::None: return {};
    case HostPortFault::NotHostPort: return "not of the form host:port (an IPv6 address goes in brackets)";
    case HostPortFault::MissingHost: return "the host is missing";
    case HostPortFault::BadHost: return "the host is not a name, an IPv4 address or a bracketed IPv6 address";
    case HostPortFault::BadPort: return "the port is not a number from 1 to 65535";
  }
  return {};
}

}  // namespace platform
