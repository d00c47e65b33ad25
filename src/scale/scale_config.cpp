/*
 * Reads a scale's reading settings from runtime globals and opens its port. The local text helper
 * trims each global and falls back to a default when the global is missing or is not text, so
 * every switch always gets a value. readerSettings fills all the switches before it parses the
 * scale's line string, so they are set even when it returns false. COPEN opens the device, then
 * applies the line.
 */
#include "scale/scale_config.h"

#include <algorithm>

#include "common/config_number.h"

namespace scale {

using xbase::Value;

namespace {

// Trims spaces at both ends. An all-space value becomes empty: find_last_not_of gives npos, npos +
// 1 wraps to 0, and the second erase is clamped to the size by min.
std::string text(xbase::Runtime& rt, const std::string& name, const char* otherwise) {
  const Value* v = rt.vars().find(name);
  if (!v || v->type() != Value::Type::Text) return otherwise;
  std::string t = v->asText();
  t.erase(t.find_last_not_of(' ') + 1);
  t.erase(0, std::min(t.size(), t.find_first_not_of(' ')));
  return t;
}

}  // namespace

int defaultScale(xbase::Runtime& rt) {
  const std::string t = text(rt, "CCPORT", "1");
  // Only the first character counts: "3" gives 3, "31" gives 3, and "5" or an empty text gives 0.
  return !t.empty() && t[0] >= '1' && t[0] <= '4' ? t[0] - '0' : 0;
}

int pollingPeriod(xbase::Runtime& rt) {
  // A period below 10 is raised to it, so "5" or "0" both give 10 ms.
  return std::max(10, static_cast<int>(common::configNumber(text(rt, "NINTERV", "300"))));
}

bool readerSettings(xbase::Runtime& rt, int scale, ReaderSettings& out, std::string& why) {
  ReaderSettings& s = out;
  s.stableRepeats = static_cast<int>(common::configNumber(text(rt, "CSTABLE", "3")));
  s.waitForAccept = text(rt, "CWREAD", "1") == "2";
  s.signBit = text(rt, "CMINUS", "0") == "1";
  s.statusPosition = static_cast<int>(common::configNumber(text(rt, "CTLDST", "3")));
  s.zeroFirst = text(rt, "CZEROW", "0") == "1";
  const std::string global = "CCPORT" + std::to_string(scale);
  // A scale with no CCPORTn global is read with this default line.
  if (!parseScaleLine(text(rt, global, "09600,E,7,1,002,005,005"), s.line, why)) {
    why = "Port#" + std::to_string(scale) + ": " + why;
    return false;
  }
  return true;
}

std::unique_ptr<platform::SerialPort> COPEN(const std::string& device, const ScaleLine& line, std::string& why) {
  if (device.empty()) {
    why = "no serial device is set for this scale (section [Ports] of the configuration)";
    return nullptr;
  }
  auto port = platform::PosixSerialPort::open(device, why);
  if (!port) return nullptr;
  port->takeErrors();
  // When either step fails the unique_ptr is dropped on return, so no half-opened port is handed
  // out.
  if (!port->configure(line.line, why)) return nullptr;  // the port closes with it
  port->takeErrors();
  return port;
}

}  // namespace scale
