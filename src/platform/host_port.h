// A network address written host:port, read strictly: the host a name ("office.example",
// "localhost"), an IPv4 literal ("192.168.1.10") or an IPv6 literal in brackets ("[::1]"), the
// port a whole number from 1 to 65535 and nothing else. Blanks around the whole are ignored (the
// text may come from a blank-padded field); blanks inside are not.
#pragma once

#include <string>
#include <string_view>

namespace platform {

struct HostPort {
  std::string host;  // without brackets
  int port = 0;
  // The address as it is written: "host:port", an IPv6 host in brackets.
  std::string text() const;
};

enum class HostPortFault {
  None,
  NotHostPort,  // no colon, or an IPv6 literal without brackets
  MissingHost,
  BadHost,      // not a name, an IPv4 literal or a bracketed IPv6 literal
  BadPort,      // not a whole number from 1 to 65535
};

struct HostPortReading {
  HostPort address;
  HostPortFault fault = HostPortFault::None;
  bool ok() const { return fault == HostPortFault::None; }
};

HostPortReading readHostPort(std::string_view text);

// The fault in a few words, for the reasons of the functions that take a host:port text.
std::string faultText(HostPortFault fault);

}  // namespace platform
