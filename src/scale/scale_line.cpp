/*
 * Converts between a scale's fixed-position line settings string and a ScaleLine. Each field is
 * cut at a fixed offset and read as a number. A string that is too short yields empty fields,
 * which then fail the parity or frame checks. scaleLineText writes the same layout back with zero
 * padding.
 */
#include "scale/scale_line.h"

#include <cstdio>

#include "common/config_number.h"

namespace scale {

namespace {

// A start past the end gives an empty text, and substr clamps the count, so short strings never
// throw.
std::string part(const std::string& text, size_t from, size_t count) {
  return from < text.size() ? text.substr(from, count) : std::string();
}

int number(const std::string& text) { return static_cast<int>(common::configNumber(text)); }

}  // namespace

bool parseScaleLine(const std::string& text, ScaleLine& out, std::string& why) {
  ScaleLine l;
  // "09600,E,7,1,002,005,005" gives baud "09600", parity at 6 'E', data bits at 8 '7', stop bits
  // at 10 '1', start 002 at 12, offset 005 at 16, width 005 at 20.
  l.line.baud = number(part(text, 0, 5));
  const std::string parity = part(text, 6, 1);
  // Lower-case parity is accepted: 'e' becomes 'E'.
  l.line.parity = parity.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(parity[0])));
  l.line.dataBits = number(part(text, 8, 1));
  l.line.stopBits = number(part(text, 10, 1));
  l.startCharacter = number(part(text, 12, 3));
  l.offset = number(part(text, 16, 3));
  l.width = number(part(text, 20, 3));
  if (l.line.parity != 'N' && l.line.parity != 'E' && l.line.parity != 'O') {
    why = "the parity of \"" + text + "\" must be N, E or O";
    return false;
  }
  // The frame, offset plus width, must fit in one 1024-byte read. 5 + 5 = 10 passes.
  if (l.width < 1 || l.frameLength() > 1024 || l.startCharacter < 0 || l.startCharacter > 255) {
    why = "\"" + text + "\" gives no usable frame (start character 0-255, a weight field of 1 or more characters)";
    return false;
  }
  // out is only assigned on success, so a rejected string leaves the caller's line untouched.
  out = l;
  return true;
}

std::string scaleLineText(const ScaleLine& l) {
  char text[64];
  std::snprintf(text, sizeof text, "%05d,%c,%d,%d,%03d,%03d,%03d", l.line.baud, l.line.parity, l.line.dataBits,
                l.line.stopBits, l.startCharacter, l.offset, l.width);
  return text;
}

}  // namespace scale
