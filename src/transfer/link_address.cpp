/*
 * Reads the telephone field. It trims the text, then treats empty as a fault, text without a colon
 * as a number to dial, and text with a colon as host:port read by platform::readHostPort.
 * hostPortFault turns that reader's fault into a Thai message that quotes the text.
 */
#include "transfer/link_address.h"

#include "common/thai_text.h"
#include "common/trim.h"

namespace transfer {

LinkAddress readLinkAddress(std::string_view field) {
  LinkAddress address;
  const std::string text = common::trimmed(field);
  if (text.empty()) {
    address.fault = common::thai("ต้องระบุหมายเลขโทรศัพท์ หรือ เครื่อง:พอร์ต");
  } else if (text.find(':') == std::string::npos) {
    address.telephone = text;
  } else if (const platform::HostPortReading r = platform::readHostPort(text); r.ok()) {
    address.network = r.address;
  } else {
    address.fault = hostPortFault(text, r.fault);
  }
  return address;
}

std::string hostPortFault(std::string_view text, platform::HostPortFault fault) {
  const std::string quoted = "\"" + std::string(text) + "\" ";
  switch (fault) {
    // None gives an empty text, which ok() reads as no fault.
    case platform::HostPortFault::None: return {};
    case platform::HostPortFault::NotHostPort:
      return quoted + common::thai("ไม่ใช่รูปแบบ เครื่อง:พอร์ต (ที่อยู่ IPv6 ต้องอยู่ใน [ ])");
    case platform::HostPortFault::MissingHost: return quoted + common::thai("ไม่ได้ระบุชื่อเครื่องหน้า :");
    case platform::HostPortFault::BadHost:
      return quoted + common::thai("ชื่อเครื่องไม่ถูกต้อง (ชื่อ, ที่อยู่ IPv4 หรือ [ที่อยู่ IPv6])");
    case platform::HostPortFault::BadPort: return quoted + common::thai("พอร์ตต้องเป็นตัวเลข 1 ถึง 65535");
  }
  // Reached only for a value outside the enum's named cases.
  return {};
}

}  // namespace transfer
