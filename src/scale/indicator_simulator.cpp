#include "scale/indicator_simulator.h"

#include <cstdlib>

namespace scale {

std::string indicatorFrame(const SimulatedFrameStyle& style, long weight) {
  const ScaleLine& l = style.line;
  std::string frame(1, static_cast<char>(l.startCharacter));
  const bool negative = weight < 0;
  for (int position = 2; position <= l.offset; ++position) {
    char c = static_cast<char>('0' + (position % 10));
    if (position == style.statusPosition) c = static_cast<char>(0x40 | (style.signBit && negative ? 2 : 0));
    frame += c;
  }
  std::string digits = std::to_string(std::labs(weight));
  const size_t width = static_cast<size_t>(l.width);
  const bool minusInField = negative && !style.signBit;
  const size_t room = minusInField ? width - 1 : width;
  if (digits.size() > room) digits = digits.substr(digits.size() - room);
  std::string field = std::string(room - digits.size(), '0') + digits;
  if (minusInField) field = "-" + field;
  return frame + field.substr(0, width) + style.trailer;
}

bool parseWeightScript(const std::string& text, std::vector<long>& weights, std::string& why) {
  std::vector<long> out;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t comma = text.find(',', start);
    const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const size_t star = item.find('*');
    char* end = nullptr;
    const std::string weightText = item.substr(0, star);
    const long weight = std::strtol(weightText.c_str(), &end, 10);
    long count = 1;
    bool ok = !weightText.empty() && end && *end == '\0';
    if (ok && star != std::string::npos) {
      const std::string countText = item.substr(star + 1);
      count = std::strtol(countText.c_str(), &end, 10);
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
  weights = std::move(out);
  return true;
}

std::vector<long> defaultWeightScript() {
  std::vector<long> w;
  std::string why;
  parseWeightScript("2500*2,7800*2,11900*2,12310*2,12350*2,12340*40,12380,12330,12340*30,0*10,-50*10,0*30", w, why);
  return w;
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
      if (frameNumber % 3 == 2) frame[static_cast<size_t>(style.line.offset + style.line.width / 2)] = '\x11';
      return frame;
    }
    case LineFault::NoStartCharacter: {
      std::string frame = indicatorFrame(style, weight);
      frame[0] = static_cast<char>(style.line.startCharacter == '*' ? '#' : '*');
      return frame;
    }
  }
  return {};
}

}  // namespace scale
