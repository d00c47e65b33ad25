// The transfer's port settings ("Comm"/"Modem" and "Comm"/"Connect"): a mode string
// "COM2:9600,N,8,1", the port's name, then baud rate, parity, data bits and stop bits. The name
// maps to a device through the configuration's "Ports"; the rest becomes the line's settings.
#pragma once

#include <string>
#include <string_view>

#include "platform/serial_port.h"

namespace transfer {

struct PortSetting {
  std::string port;  // "COM1" .. "COM4", upper case
  platform::LineSettings line;
};

struct PortSettingReading {
  PortSetting setting;
  std::string fault;  // code page 874, quoting the setting; empty when it read
  bool ok() const { return fault.empty(); }
};

// Case does not matter ("com2:9600,n,8,1"); the baud rate must be one the host's ports can do.
PortSettingReading readPortSetting(std::string_view text);

}  // namespace transfer
