// A weighbridge indicator as a program: frames in the layout of a line settings string (the
// start character, the characters before the weight field with the sign bit in the status
// character, the weight field, and trailing characters as real indicators send), from a script
// of weights, with the faults real lines show (noise between frames, control characters inside
// the weight field, a silent line, a line that never sends the start character).
#pragma once

#include <string>
#include <vector>

#include "scale/scale_line.h"
#include "scale/weight_reader.h"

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
// The frames an installation's reading of a scale expects: its line, and the sign where its
// "Minus" setting looks for it (the status character at "StatBit" when "1", otherwise a minus
// inside the weight field).
SimulatedFrameStyle frameStyleFor(const ReaderSettings& settings);

// What the platform weighs, frame by frame. Without a script it is a yard: each reading that
// opens the line meets a truck driving on, moving weights and then its weight held steady; the
// readings alternate between a truck coming in loaded and the same truck leaving empty, each
// truck with weights of its own. A reading that ended before the weight was steady meets the same
// truck again. With a script the script plays in a loop. A weight a tester types moves the
// platform to it and holds it there until resume().
class WeighbridgePlayer {
 public:
  explicit WeighbridgePlayer(std::vector<long> script = {});
  // A reading opened the line.
  void readerOpened();
  void type(long weight);
  void resume();
  // The weight of the next frame.
  long next();
  // Frames sent at the steady weight of the current arrival (0 while it moves).
  long steadyFrames() const { return sinceSteady_; }

  // The weights of truck n (from 0) coming in loaded and leaving empty.
  static std::pair<long, long> truckWeights(unsigned n);

 private:
  void arrive(long from, long weight);

  std::vector<long> script_;
  size_t scriptAt_ = 0;
  bool typed_ = false;
  std::vector<long> frames_;  // the current arrival; its last weight is held
  size_t at_ = 0;
  long sinceSteady_ = 0;
  long current_ = 0;
  bool moving_ = false;  // an arrival plays (else the platform stands at current_)
  bool taken_ = false;   // the arrival's weight was held long enough to be taken
  unsigned truck_ = 0;
  bool loaded_ = true;
};

// A frame as an installer reads it: printable characters as they are, the others by name
// (<STX>, <CR>, <LF>) or as <xNN>.
std::string visibleFrame(const std::string& frame);

enum class LineFault { None, Noise, ControlInField, Silent, NoStartCharacter };
// What the line carries for one frame of the script under a fault.
std::string lineBytes(const SimulatedFrameStyle& style, long weight, LineFault fault, unsigned frameNumber);

}  // namespace scale
