/*
 * Parses a port mode string such as "COM2:9600,N,8,1", after trimming and upper-casing it, into
 * the port name and line settings. Any refused part gives one fault message that quotes the
 * setting as it was given.
 */
#include "transfer/port_setting.h"

#include <vector>

#include "common/thai_text.h"
#include "common/trim.h"
#include "platform/host_path.h"

namespace transfer {

namespace {

// Splits at every separator and keeps empty pieces, so there is always at least one piece: ""
// gives one empty piece and "a,,b" gives three.
std::vector<std::string> parts(const std::string& text, char separator) {
  std::vector<std::string> out(1);
  for (const char c : text) {
    if (c == separator) out.emplace_back();
    else out.back() += c;
  }
  return out;
}

// A whole number of digits alone, -1 for anything else.
int whole(const std::string& text) {
  // More than seven digits is refused, so v cannot overflow an int; the largest accepted value is
  // 9999999.
  if (text.empty() || text.size() > 7) return -1;
  int v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

}  // namespace

PortSettingReading readPortSetting(std::string_view text) {
  PortSettingReading reading;
  const std::string upper = platform::asciiUpper(common::trimmed(text));
  const size_t colon = upper.find(':');
  // Without a colon the remainder is empty and parts returns one piece, so the four-field check
  // fails. substr(0, npos) still puts the whole text in port.
  const std::vector<std::string> line = parts(colon == std::string::npos ? std::string() : upper.substr(colon + 1), ',');
  PortSetting& s = reading.setting;
  s.port = upper.substr(0, colon);
  // Only exactly "COM1" to "COM4" passes; "COM10" or "COM5" does not.
  const bool portOk = s.port.size() == 4 && s.port.compare(0, 3, "COM") == 0 && s.port[3] >= '1' && s.port[3] <= '4';
  if (portOk && line.size() == 4) {
    s.line.baud = whole(line[0]);
    // A parity of any length but one becomes '?', which the "NEO" check refuses; an unreadable
    // number becomes -1 and fails its own check.
    s.line.parity = line[1].size() == 1 ? line[1][0] : '?';
    s.line.dataBits = whole(line[2]);
    s.line.stopBits = whole(line[3]);
    if (platform::supportedBaud(s.line.baud) && std::string_view("NEO").find(s.line.parity) != std::string_view::npos &&
        s.line.dataBits >= 5 && s.line.dataBits <= 8 && (s.line.stopBits == 1 || s.line.stopBits == 2))
      return reading;
  }
  // Values read before the refusal stay in setting, so callers must go by ok().
  reading.fault = common::thai("การตั้งพอร์ต \"") + std::string(text) +
                  common::thai("\" ไม่ใช่รูปแบบ COM1-COM4:ความเร็ว,N/E/O,5-8,1/2");
  return reading;
}

}  // namespace transfer
