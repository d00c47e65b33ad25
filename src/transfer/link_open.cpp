/*
 * Opens a transfer's line. openSerialLink reads the port setting, maps the port name to a device
 * through the caller's PortDevices, then opens and configures the serial port. openPullLink
 * chooses between the cable's port, a serial port with a number to dial, and a TCP connection, by
 * mode and telephone field. Failures return through failed with the operator's fault and the
 * system's reason; ok() holds only while a port is held.
 */
#include "transfer/link_open.h"

#include "common/thai_text.h"
#include "platform/tcp_port.h"
#include "transfer/link_address.h"
#include "transfer/port_setting.h"

namespace transfer {

namespace {

// The port stays null, so ok() is false.
LinkOpening failed(std::string fault, std::string detail = {}) {
  LinkOpening opening;
  opening.fault = std::move(fault);
  opening.detail = std::move(detail);
  return opening;
}

}  // namespace

std::string cannotOpenText(const std::string& name) {
  return common::thai("ไม่สามารถเปิด ") + name + common::thai(" ได้");
}

LinkOpening openSerialLink(std::string_view portSetting, const PortDevices& devices) {
  const PortSettingReading setting = readPortSetting(portSetting);
  // A setting that does not read has no system reason to report.
  if (!setting.ok()) return failed(setting.fault);
  const std::string& name = setting.setting.port;
  std::string why;
  std::unique_ptr<platform::PosixSerialPort> port = platform::PosixSerialPort::open(devices(name), why);
  // A failed open and a failed configure get the same operator text; why carries the reason from
  // whichever step failed.
  if (!port || !port->configure(setting.setting.line, why)) return failed(cannotOpenText(name), why);
  LinkOpening opening;
  opening.link.port = std::move(port);
  opening.link.name = name;
  return opening;
}

LinkOpening openPullLink(LinkMode mode, std::string_view portSetting, std::string_view telephoneField,
                         const PortDevices& devices) {
  if (mode == LinkMode::Cable) return openSerialLink(portSetting, devices);
  const LinkAddress address = readLinkAddress(telephoneField);
  if (!address.ok()) return failed(address.fault);
  if (!address.network) {
    // The number is set even when the port fails, so telephone alone does not show an open line.
    LinkOpening opening = openSerialLink(portSetting, devices);
    opening.link.telephone = address.telephone;
    return opening;
  }
  // The address's own text names the line in messages and in the link.
  const std::string name = address.network->text();
  std::string why;
  std::unique_ptr<platform::TcpPort> port = platform::TcpPort::connect(*address.network, why);
  if (!port) return failed(cannotOpenText(name), why);
  LinkOpening opening;
  opening.link.port = std::move(port);
  opening.link.name = name;
  // network marks a line with no modem on it; telephone stays empty.
  opening.link.network = true;
  return opening;
}

}  // namespace transfer
