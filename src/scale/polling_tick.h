// One polling tick of the scale reading (RCOMM without its window): reads the port until a frame
// is complete, or until 4 seconds pass without a byte. The tick is bounded: a line that keeps
// sending bytes without ever completing a frame ends the tick after the same 4 seconds with
// nothing changed, so the window is never held longer. Between reads it pauses briefly and lets
// the window work (pump); pump returns false when the reading is being closed.
#pragma once

#include <functional>

#include "platform/clock.h"
#include "platform/serial_port.h"
#include "scale/weight_reader.h"

namespace scale {

enum class TickEnd {
  Frame,     // a frame was read (the reader has its weight and state)
  NoSignal,  // 4 seconds without a byte and no frame being gathered: state 3
  Nothing,   // a partial frame before a silence, a line without frames, or the reading closing
};

struct TickTiming {
  int silenceMs = 4000;
  int longestMs = 4000;
  int pauseMs = 10;
};

TickEnd RCOMM(platform::SerialPort& port, const platform::Clock& clock, FrameGatherer& gatherer, WeightReader& reader,
              const std::function<bool()>& pump, const TickTiming& timing = {});

}  // namespace scale
