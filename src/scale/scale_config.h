// A scale's reading settings from the configuration globals: the line settings string of scale
// n (CCPORTn), the polling period (NINTERV), "Stable" (CSTABLE), "W.Read" (CWREAD), "Minus"
// (CMINUS), "StatBit" (CTLDST) and "Zero" (CZEROW); the default scale number (CCPORT); and
// COPEN, the port of a scale opened and set.
#pragma once

#include <memory>
#include <string>

#include "platform/serial_port.h"
#include "scale/weight_reader.h"
#include "xbase/runtime.h"

namespace scale {

// The first character of CCPORT (trimmed) as a scale number 1..4; 0 for anything else.
int defaultScale(xbase::Runtime& rt);
// The polling period in milliseconds (at least 10).
int pollingPeriod(xbase::Runtime& rt);
// False with the reason when scale n's settings string cannot be used (the switches are filled
// in either way).
bool readerSettings(xbase::Runtime& rt, int scale, ReaderSettings& out, std::string& why);

// Opens the device and applies the line; nullptr with the reason when either fails (the port is
// released then).
std::unique_ptr<platform::SerialPort> COPEN(const std::string& device, const ScaleLine& line, std::string& why);

}  // namespace scale
