// A weighbridge indicator as a program: frames in the layout of a line settings string (the
// start character, the characters before the weight field with the sign bit in the status
// character, the weight field, and trailing characters as real indicators send), from a script
// of weights, with the faults real lines show (noise between frames, control characters inside
// the weight field, a silent line, a line that never sends the start character).
#pragma once

#include <string>
#include <vector>

#include "scale/scale_line.h"

namespace scale {

struct SimulatedFrameStyle {
  ScaleLine line;
  int statusPosition = 3;   // the character that carries the sign bit (value 2)
  bool signBit = true;      // false: a minus sign inside the weight field instead
  std::string trailer;      // sent after each frame ("\r", a tare block ...)
};

// One frame of the weight (whole kilograms).
std::string indicatorFrame(const SimulatedFrameStyle& style, long weight);

// A script of weights: comma-separated "weight" or "weight*frames" items ("0*10,12340*30").
// False with the reason for a malformed script.
bool parseWeightScript(const std::string& text, std::vector<long>& weights, std::string& why);
// The built-in script: a truck driving on, a settled load, a wobble, the truck gone (a stable
// zero), a negative reading, and a stable zero again; played in a loop.
std::vector<long> defaultWeightScript();

enum class LineFault { None, Noise, ControlInField, Silent, NoStartCharacter };
// What the line carries for one frame of the script under a fault.
std::string lineBytes(const SimulatedFrameStyle& style, long weight, LineFault fault, unsigned frameNumber);

}  // namespace scale
