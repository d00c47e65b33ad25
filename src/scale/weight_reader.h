// The reading of an indicator's weight frames, without a window: the frame gatherer (a frame
// begins at the start character and takes every following byte until it is complete), the
// weight field conversion RDVAL, the sign bit (DEC2BIN), and the stability rule with the reading
// states 0 waiting for zero, 1 unstable, 2 stable, 3 no signal.
#pragma once

#include <optional>
#include <string>

#include "scale/scale_line.h"

namespace scale {

enum ReadingState { kWaitingForZero = 0, kUnstable = 1, kStable = 2, kNoSignal = 3 };

struct ReaderSettings {
  ScaleLine line;
  int stableRepeats = 3;      // "Stable"
  bool signBit = false;       // "Minus" "1"
  int statusPosition = 3;     // "StatBit"
  bool zeroFirst = false;     // "Zero" "1"
  bool waitForAccept = false; // "W.Read" "2"
};

// The weight of a field: the characters "+-0123456789" in order read as a number (so 12.50 is
// 1250); nothing when the field holds a control character.
std::optional<double> RDVAL(const std::string& field);
// The eight binary digits of n (0..255), most significant first.
std::string DEC2BIN(int n);

class FrameGatherer {
 public:
  explicit FrameGatherer(const ScaleLine& line) : line_(line) {}
  // Takes one byte; true when it completed a frame (then frame() holds it).
  bool push(char byte);
  bool gathering() const { return !buffer_.empty(); }
  const std::string& frame() const { return frame_; }
  void reset() { buffer_.clear(); }

 private:
  ScaleLine line_;
  std::string buffer_;
  std::string frame_;
};

class WeightReader {
 public:
  explicit WeightReader(const ReaderSettings& settings);
  // A complete frame: its weight, the repeats and the state.
  void frame(const std::string& frame);
  void noSignal() { state_ = kNoSignal; }

  double weight() const { return weight_; }
  int repeats() const { return repeats_; }
  int state() const { return state_; }
  // A stable weight above zero that is taken without Accept.
  bool takesAtOnce() const { return !settings_.waitForAccept && state_ == kStable && weight_ > 0; }
  const ReaderSettings& settings() const { return settings_; }

 private:
  ReaderSettings settings_;
  double weight_ = 0;
  double reference_ = 0;
  int repeats_ = 0;
  int state_;
};

}  // namespace scale
