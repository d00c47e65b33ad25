// Opening the line of a transfer, one way for the screens and the tool: the serial port of the
// mode's setting ("Comm"/"Modem" or "Comm"/"Connect", "COM2:9600,N,8,1"), its device as the
// configuration maps the port's name, opened and set; or, when the modem dialog's telephone
// field holds host:port, a connection over TCP/IP, on which the pull plays the cable's handshake
// (no modem to dial).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/serial_port.h"

namespace transfer {

enum class LinkMode { Modem, Cable };

struct Link {
  std::unique_ptr<platform::SerialPort> port;
  std::string name;       // what the operator knows the line by: "COM2", "host:port"
  std::string telephone;  // what the pull dials: empty over the cable and over TCP/IP
  bool network = false;
};

struct LinkOpening {
  Link link;
  // Code page 874: "ไม่สามารถเปิด COM2 ได้" (or the address), or why the setting or the field
  // does not read; empty when the line is open.
  std::string fault;
  // The system's reason behind a line that did not open, for the tool's error output.
  std::string detail;
  bool ok() const { return link.port != nullptr; }
};

// "ไม่สามารถเปิด " + the line's name + " ได้" (code page 874).
std::string cannotOpenText(const std::string& name);

// The device of a port name ("COM2"), as the configuration maps it.
using PortDevices = std::function<std::string(const std::string& portName)>;

// The serial port of a setting, opened and set to its line settings.
LinkOpening openSerialLink(std::string_view portSetting, const PortDevices& devices);

// The client's line. Over the cable, the port of the cable's setting, the field unused. Over
// the modem, by the telephone field: a number is dialled on the port of the modem's setting,
// host:port is connected to (the connection may still be coming up when this returns).
LinkOpening openPullLink(LinkMode mode, std::string_view portSetting, std::string_view telephoneField,
                         const PortDevices& devices);

}  // namespace transfer
