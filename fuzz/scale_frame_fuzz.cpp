// libFuzzer target: an indicator's line settings string and what arrives on its line. The input
// is the settings string ("09600,E,7,1,002,005,005") up to the first newline, one byte of reader
// settings (sign bit, zero first, wait for accept, status position, stable repeats), then the
// bytes of the line, gathered into frames and read into weights as the scale dialog reads them.
// A refused settings string is expected; a crash, a hang or a sanitizer report is a fault, and
// so is a reading state outside 0..3.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "scale/scale_line.h"
#include "scale/weight_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t newline = input.find('\n');
  if (newline == std::string::npos || newline + 1 >= input.size()) return 0;
  scale::ReaderSettings settings;
  std::string why;
  if (!scale::parseScaleLine(input.substr(0, newline), settings.line, why)) return 0;
  scale::scaleLineText(settings.line);
  const unsigned flags = static_cast<unsigned char>(input[newline + 1]);
  settings.signBit = flags & 1;
  settings.zeroFirst = flags & 2;
  settings.waitForAccept = flags & 4;
  settings.statusPosition = static_cast<int>(flags >> 3 & 7);
  settings.stableRepeats = static_cast<int>(flags >> 6);
  scale::FrameGatherer gatherer(settings.line);
  scale::WeightReader reader(settings);
  for (size_t i = newline + 2; i < input.size(); ++i) {
    if (!gatherer.push(input[i])) continue;
    reader.frame(gatherer.frame());
    if (reader.state() < scale::kWaitingForZero || reader.state() > scale::kNoSignal) std::abort();
    reader.takesAtOnce();
  }
  return 0;
}
