// What the modem dialog's telephone field (40 columns) holds: a telephone number for the modem
// to dial, or host:port for a connection over TCP/IP. A text with a colon is meant as host:port
// and must read as one (see platform/host_port.h); any other text is a number, dialled as it is
// written. Blanks around the text are not part of it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/host_port.h"

namespace transfer {

constexpr int kTelephoneColumns = 40;

struct LinkAddress {
  std::string telephone;                      // a number to dial
  std::optional<platform::HostPort> network;  // host:port to connect to
  std::string fault;                          // code page 874; empty when the field read
  bool ok() const { return fault.empty(); }
};

// An empty field is a fault: the modem has nothing to dial.
LinkAddress readLinkAddress(std::string_view field);

// The operator's message for a host:port text that does not read (code page 874), naming it.
std::string hostPortFault(std::string_view text, platform::HostPortFault fault);

}  // namespace transfer
