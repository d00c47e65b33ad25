// libFuzzer target: a picture and a value, formatted as TRANSFORM() formats it and typed into an
// edit field through it. The input is one byte choosing the value's type (text, number, date,
// logical), the picture up to the first NUL byte, then the value's bytes (a text as it is, a
// number or a date from its digits). A refusal is expected; a crash, a hang or a sanitizer report
// is a fault.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "xbase/picture.h"
#include "xbase/value.h"

namespace {

xbase::Value valueOf(unsigned kind, const std::string& bytes) {
  double n = 0;
  for (char c : bytes.substr(0, 18))
    if (c >= '0' && c <= '9') n = n * 10 + (c - '0');
  switch (kind % 4) {
    case 0: return xbase::Value::text(bytes);
    case 1: {
      const int decimals = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]) % 10;
      return xbase::Value::number((kind & 4 ? -n : n) / 100, -1, decimals);
    }
    case 2: return xbase::Value::date(static_cast<xbase::JulianDay>(std::fmod(n, 5000000)));
    default: return xbase::Value::logical(!bytes.empty() && (bytes[0] & 1));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t end = input.find('\0');
  const std::string picture = input.substr(0, end);
  const std::string bytes = end == std::string::npos ? std::string() : input.substr(end + 1);
  const xbase::Value value = valueOf(data[0], bytes);
  std::string out;
  xbase::transformValue(value, picture, out);
  const xbase::Picture parsed = xbase::parsePicture(picture);
  for (size_t position = 0; position < bytes.size() && position < 256; ++position) {
    char c = bytes[position];
    xbase::pictureAccepts(parsed, position, c);
  }
  return 0;
}
