/*
 * Turns indicator bytes into weights and reading states. FrameGatherer collects bytes from the
 * start character until offset plus width bytes are held. WeightReader::frame takes the sign from
 * the status character and the weight from the field via RDVAL, then counts equal weights in a row
 * to decide stability. noSignal sets state 3 from outside; the next frame recomputes the state
 * because 3 is above waiting-for-zero.
 */
#include "scale/weight_reader.h"

#include <cstdlib>

namespace scale {

// " 12.50" keeps "1250" and gives 1250. "12-3" keeps "12-3" but reading stops at the second minus,
// giving 12. An empty field gives 0.
std::optional<double> RDVAL(const std::string& field) {
  std::string kept;
  for (char c : field) {
    if (static_cast<unsigned char>(c) < 32) return std::nullopt;
    if ((c >= '0' && c <= '9') || c == '+' || c == '-') kept += c;
  }
  // An optional sign, then digits; reading stops at the first character that does not fit.
  size_t i = 0;
  double sign = 1;
  // A sign counts only as the first kept character.
  if (i < kept.size() && (kept[i] == '+' || kept[i] == '-')) sign = kept[i++] == '-' ? -1 : 1;
  double value = 0;
  while (i < kept.size() && kept[i] >= '0' && kept[i] <= '9') value = value * 10 + (kept[i++] - '0');
  return sign * value;
}

// DEC2BIN(2) gives "00000010". Bits above the eighth are ignored.
std::string DEC2BIN(int n) {
  std::string bits(8, '0');
  for (int b = 0; b < 8; ++b)
    if (n & (1 << b)) bits[static_cast<size_t>(7 - b)] = '1';
  return bits;
}

bool FrameGatherer::push(char byte) {
  // Bytes before the start character are dropped. A start character inside a frame is taken as
  // data, not as a new frame.
  if (static_cast<unsigned char>(byte) == line_.startCharacter || !buffer_.empty()) buffer_ += byte;
  // With offset 5 and width 5, the tenth byte, start character included, completes the frame.
  if (static_cast<int>(buffer_.size()) >= line_.frameLength()) {
    frame_.swap(buffer_);
    buffer_.clear();
    return true;
  }
  return false;
}

WeightReader::WeightReader(const ReaderSettings& settings)
    : settings_(settings), state_(settings.zeroFirst ? kWaitingForZero : kUnstable) {}

void WeightReader::frame(const std::string& frame) {
  double sign = 1;
  // statusPosition is 1-based. A position outside the frame leaves the weight positive.
  if (settings_.signBit && settings_.statusPosition >= 1 && static_cast<size_t>(settings_.statusPosition) <= frame.size()) {
    const unsigned char status = static_cast<unsigned char>(frame[static_cast<size_t>(settings_.statusPosition - 1)]);
    // Index 6 is the bit of value 2.
    if (DEC2BIN(status)[6] == '1') sign = -1;
  }
  const int width = settings_.line.width;
  // A complete frame is exactly offset plus width long, so its last width characters are the
  // weight field.
  const std::string field = frame.size() >= static_cast<size_t>(width) ? frame.substr(frame.size() - static_cast<size_t>(width)) : frame;
  if (const std::optional<double> value = RDVAL(field)) weight_ = *value * sign;
  // A rejected field repeats the previous weight as it was.

  if (weight_ == reference_) {
    // Capped so it never overflows. With stableRepeats 3, frames 100,100,100,100 reach 3 on the
    // fourth. A first frame of 0 already counts once, because reference_ starts at 0.
    if (repeats_ < settings_.stableRepeats) ++repeats_;
  } else {
    reference_ = weight_;
    repeats_ = 0;
  }
  const bool steady = repeats_ >= settings_.stableRepeats;
  if (state_ == kWaitingForZero && weight_ == 0 && steady) state_ = kUnstable;
  // A steady negative weight stays unstable.
  if (state_ > kWaitingForZero) state_ = steady && weight_ >= 0 ? kStable : kUnstable;
}

}  // namespace scale
