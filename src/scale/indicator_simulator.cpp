/*
 * Simulates a weighing indicator's serial output. indicatorFrame lays out one frame: the start
 * character, filler digits with a status byte, a zero-padded weight field and a trailer. lineBytes
 * turns a frame into one of several faulty lines. parseWeightScript reads a list like "1000*3,0"
 * into weights. WeighbridgePlayer gives one weight per call to next(), either cycling a script, or
 * playing a truck rolling on and settling and then alternating loaded and empty trucks once a
 * reading has been taken.
 */
#include "scale/indicator_simulator.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace scale {

std::string indicatorFrame(const SimulatedFrameStyle& style, long weight) {
  const ScaleLine& l = style.line;
  std::string frame(1, static_cast<char>(l.startCharacter));
  const bool negative = weight < 0;
  // Positions 2 to offset carry their own number mod 10: offset 4 gives "234". The status position
  // instead gets 0x40, with bit value 2 added for a negative weight when the sign travels as a
  // bit.
  for (int position = 2; position <= l.offset; ++position) {
    char c = static_cast<char>('0' + (position % 10));
    if (position == style.statusPosition) c = static_cast<char>(0x40 | (style.signBit && negative ? 2 : 0));
    frame += c;
  }
  std::string digits = std::to_string(std::labs(weight));
  const size_t width = static_cast<size_t>(l.width);
  const bool minusInField = negative && !style.signBit;
  const size_t room = minusInField ? width - 1 : width;
  // A weight too long for the field keeps its lowest digits: with width 6, 1234567 becomes 234567.
  if (digits.size() > room) digits = digits.substr(digits.size() - room);
  std::string field = std::string(room - digits.size(), '0') + digits;
  // With width 6 and no sign bit, -123 gives room 5, the digits "00123" and the field "-00123".
  if (minusInField) field = "-" + field;
  return frame + field.substr(0, width) + style.trailer;
}

bool parseWeightScript(const std::string& text, std::vector<long>& weights, std::string& why) {
  std::vector<long> out;
  size_t start = 0;
  // Items are split at commas, so an empty text, a trailing comma or ",," gives an empty item,
  // which fails the check.
  while (start <= text.size()) {
    const size_t comma = text.find(',', start);
    const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const size_t star = item.find('*');
    char* end = nullptr;
    const std::string weightText = item.substr(0, star);
    const long weight = std::strtol(weightText.c_str(), &end, 10);
    long count = 1;
    // The whole item must parse: "12x" fails.
    bool ok = !weightText.empty() && end && *end == '\0';
    if (ok && star != std::string::npos) {
      const std::string countText = item.substr(star + 1);
      count = std::strtol(countText.c_str(), &end, 10);
      // A repeat count must lie between 1 and 100000: "1000*3" gives three frames of 1000.
      ok = !countText.empty() && *end == '\0' && count > 0 && count <= 100000;
    }
    if (!ok) {
      why = "\"" + item + "\" is not a weight or weight*frames";
      return false;
    }
    out.insert(out.end(), static_cast<size_t>(count), weight);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // weights is replaced only after every item parsed, so a failure leaves it unchanged.
  weights = std::move(out);
  return true;
}

SimulatedFrameStyle frameStyleFor(const ReaderSettings& settings) {
  SimulatedFrameStyle style;
  style.line = settings.line;
  style.signBit = settings.signBit;
  style.statusPosition = settings.statusPosition;
  return style;
}

namespace {

// Frames of a steady weight a reading must have been sent to have taken it: the first reading
// and its "Stable" repeats (3 by default).
constexpr long kTaken = 4;

// Rounds to the nearest ten: 12345 gives 12350.
long toTens(double weight) { return std::lround(weight / 10) * 10; }

}  // namespace

WeighbridgePlayer::WeighbridgePlayer(std::vector<long> script) : script_(std::move(script)) {}

std::pair<long, long> WeighbridgePlayer::truckWeights(unsigned n) {
  // Example: truck 0 gives loaded 21000 and empty 7250; truck 1 gives 28070 and 7900.
  const long loaded = 18000 + static_cast<long>((n * 7 + 3) % 14) * 1000 + static_cast<long>((n * 37) % 10) * 10;
  const long empty = 7000 + static_cast<long>((n * 13 + 5) % 40) * 50;
  return {loaded, empty};
}

void WeighbridgePlayer::arrive(long from, long weight) {
  // Climbing as the axles roll on, past the weight and back, then settling on it.
  static const double kPath[] = {0.12, 0.25, 0.38, 0.5, 0.61, 0.72, 0.81, 0.89, 0.95, 1.02, 1.05, 1.04,
                                 1.01, 0.97, 0.96, 0.98, 1.012, 1.006, 0.994, 0.997, 1.003, 0.998, 1.001};
  frames_.clear();
  // Each frame is a fraction of the way from the old weight to the new one. Arriving at 21000 from
  // 0, the first frame is 2520; the exact weight is pushed last.
  for (double f : kPath) frames_.push_back(toTens(static_cast<double>(from) + static_cast<double>(weight - from) * f));
  frames_.push_back(weight);
  at_ = 0;
  sinceSteady_ = 0;
}

void WeighbridgePlayer::readerOpened() {
  // A typed weight or a script holds the truck sequence where it is.
  if (typed_ || !script_.empty()) return;
  if (taken_) {
    // The truck came in loaded and was weighed: it leaves empty; after that the next one comes.
    if (loaded_) loaded_ = false;
    else loaded_ = true, ++truck_;
    taken_ = false;
  }
  const auto [in, out] = truckWeights(truck_);
  arrive(0, loaded_ ? in : out);
  moving_ = true;
}

void WeighbridgePlayer::type(long weight) {
  typed_ = true;
  arrive(current_, weight);
  moving_ = true;
}

void WeighbridgePlayer::resume() {
  typed_ = false;
  frames_.clear();
  moving_ = false;
  current_ = 0;
  scriptAt_ = 0;
}

long WeighbridgePlayer::next() {
  // The script repeats from its start by the modulo; a typed weight takes over until resume.
  if (!script_.empty() && !typed_) return current_ = script_[scriptAt_++ % script_.size()];
  if (!moving_) return current_;
  if (at_ < frames_.size()) {
    current_ = frames_[at_++];
    // The last frame falls through so that its repeats are counted.
    if (at_ < frames_.size()) return current_;
  }
  // The call that returns the last frame counts 1, so the reading is taken on the fourth such
  // call. Typed weights never count as taken.
  if (++sinceSteady_ >= kTaken && !typed_) taken_ = true;
  return current_;
}

std::string visibleFrame(const std::string& frame) {
  static const char* const kNames[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS", "HT", "LF",
                                         "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
                                         "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
  std::string out;
  for (char ch : frame) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 32) {
      // Bytes below 32 show by their control name, and bytes from 127 up show in hex, for example
      // "<x7F>".
      out += std::string("<") + kNames[c] + ">";
    } else if (c >= 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<x%02X>", c);
      out += hex;
    } else {
      out += ch;
    }
  }
  return out;
}

std::string lineBytes(const SimulatedFrameStyle& style, long weight, LineFault fault, unsigned frameNumber) {
  switch (fault) {
    case LineFault::None: return indicatorFrame(style, weight);
    case LineFault::Silent: return {};
    case LineFault::Noise: {
      // Bytes that are not the start character before the frame, as a noisy line shows.
      std::string noise = "\x7f#~";
      noise += static_cast<char>('a' + frameNumber % 26);
      return noise + indicatorFrame(style, weight);
    }
    case LineFault::ControlInField: {
      std::string frame = indicatorFrame(style, weight);
      // Frames 2, 5, 8 and so on carry 0x11 in the middle of the weight field. With offset 4 and
      // width 6 that is string index 7, the field's fourth character.
      if (frameNumber % 3 == 2) frame[static_cast<size_t>(style.line.offset + style.line.width / 2)] = '\x11';
      return frame;
    }
    case LineFault::NoStartCharacter: {
      std::string frame = indicatorFrame(style, weight);
      // Whichever of '*' and '#' differs from the start character takes its place.
      frame[0] = static_cast<char>(style.line.startCharacter == '*' ? '#' : '*');
      return frame;
    }
  }
  // Reached only for a fault value outside the ones listed.
  return {};
}

}  // namespace scale
