#include "scale/polling_tick.h"

namespace scale {

TickEnd RCOMM(platform::SerialPort& port, const platform::Clock& clock, FrameGatherer& gatherer, WeightReader& reader,
              const std::function<bool()>& pump, const TickTiming& timing) {
  gatherer.reset();
  const int64_t started = clock.monotonicMs();
  int64_t lastByte = started;
  char buffer[1024];
  for (;;) {
    const size_t n = port.read(buffer, sizeof buffer);
    port.takeErrors();
    const int64_t now = clock.monotonicMs();
    for (size_t i = 0; i < n; ++i) {
      lastByte = now;
      if (gatherer.push(buffer[i])) {
        // What follows the frame in this read is dropped: the weight shown is never older than a tick.
        reader.frame(gatherer.frame());
        return TickEnd::Frame;
      }
    }
    if (now - lastByte >= timing.silenceMs) {
      if (gatherer.gathering()) return TickEnd::Nothing;
      reader.noSignal();
      return TickEnd::NoSignal;
    }
    if (now - started >= timing.longestMs) return TickEnd::Nothing;
    if (pump && !pump()) return TickEnd::Nothing;
    clock.sleepMs(timing.pauseMs);
  }
}

}  // namespace scale
