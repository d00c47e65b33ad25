// The line settings string of a scale ("Port#1" .. "Port#4", 23 characters at fixed places):
// baud rate (the five-digit field read whole, so "19200" is 19200 and "09600" 9600), parity,
// data bits, stop bits, then the frame's start character code, the weight-field offset (the
// frame characters before the field, the start character included) and the field's width.
#pragma once

#include <string>

#include "platform/serial_port.h"

namespace scale {

struct ScaleLine {
  platform::LineSettings line;
  int startCharacter = 2;
  int offset = 5;
  int width = 5;
  int frameLength() const { return offset + width; }
};

// False with the reason when the string cannot describe a line and a frame (no weight field, a
// frame longer than a read, an unknown parity letter). The baud rate is checked by the port.
bool parseScaleLine(const std::string& text, ScaleLine& out, std::string& why);

// "09600,E,7,1,002,005,005" for a line (the layout existing installations keep).
std::string scaleLineText(const ScaleLine& line);

}  // namespace scale
