/*
 * Reads and writes PCM WAV files and makes sine tones as PCM. parseWav walks the RIFF chunks after
 * the 12-byte header, needs a "fmt " chunk before "data", and returns at the first data chunk;
 * wavBytes writes the 44-byte header form that parseWav reads back.
 */
#include "platform/wav_file.h"

#include <cmath>

namespace platform {

namespace {

// Reads a little-endian value starting at at; the caller makes sure the bytes exist.
uint32_t le32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
uint16_t le16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}
void put32(std::string& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void put16(std::string& b, uint16_t v) {
  b += static_cast<char>(v & 0xFF);
  b += static_cast<char>(v >> 8);
}

}  // namespace

bool parseWav(const std::string& bytes, PcmSound& out, std::string& why) {
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
    why = "not a WAV file";
    return false;
  }
  bool haveFormat = false;
  PcmSound s;
  // Each chunk is a 4-byte id, a 4-byte little-endian size and its body.
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::string id = bytes.substr(at, 4);
    const uint32_t size = le32(bytes, at + 4);
    const size_t body = at + 8;
    if (size > bytes.size() - body) {
      // Any other chunk that runs past the end stops the walk.
      if (id != "data") break;
      // A data chunk whose size runs past the end (a recording cut short) plays what is there.
    }
    const size_t length = std::min<size_t>(size, bytes.size() - body);
    if (id == "fmt ") {
      if (length < 16) break;
      // Format tag 1 is plain PCM.
      if (le16(bytes, body) != 1) {
        why = "not plain PCM";
        return false;
      }
      s.channels = le16(bytes, body + 2);
      s.rate = static_cast<int>(le32(bytes, body + 4));
      // Bits per sample sit at offset 14 of the fmt body, after the byte rate and block align.
      s.bits = le16(bytes, body + 14);
      if ((s.channels != 1 && s.channels != 2) || (s.bits != 8 && s.bits != 16) || s.rate < 1000 || s.rate > 192000) {
        why = "unsupported PCM layout";
        return false;
      }
      haveFormat = true;
    } else if (id == "data") {
      if (!haveFormat) break;
      // Only whole frames are kept: 2 channels of 16 bits make a 4-byte frame, so a 10-byte data
      // body keeps 8 bytes.
      const size_t frame = static_cast<size_t>(s.channels * s.bits / 8);
      s.samples = bytes.substr(body, length - length % frame);
      out = std::move(s);
      return true;
    }
    // Chunk bodies are padded to an even length: a 7-byte body puts the next chunk 8 bytes further
    // on.
    at = body + length + (length & 1);
  }
  why = "no PCM sound in the file";
  return false;
}

std::string wavBytes(const PcmSound& s) {
  std::string b = "RIFF";
  // The RIFF size counts what follows it: 4 bytes "WAVE", 24 bytes of fmt chunk and the 8-byte
  // data header make 36, plus the samples.
  put32(b, static_cast<uint32_t>(36 + s.samples.size()));
  b += "WAVEfmt ";
  put32(b, 16);
  put16(b, 1);
  put16(b, static_cast<uint16_t>(s.channels));
  put32(b, static_cast<uint32_t>(s.rate));
  // Byte rate, e.g. 22050 × 1 channel × 16 bits / 8 = 44100.
  put32(b, static_cast<uint32_t>(s.rate * s.channels * s.bits / 8));
  put16(b, static_cast<uint16_t>(s.channels * s.bits / 8));
  put16(b, static_cast<uint16_t>(s.bits));
  b += "data";
  put32(b, static_cast<uint32_t>(s.samples.size()));
  return b + s.samples;
}

PcmSound toneSound(int hertz, int milliseconds, int rate) {
  PcmSound s;
  s.rate = rate;
  // Number of samples, e.g. 22050 × 200 ms / 1000 = 4410; a negative length gives none.
  const int count = rate * std::max(0, milliseconds) / 1000;
  s.samples.reserve(static_cast<size_t>(count) * 2);
  for (int i = 0; i < count; ++i) {
    // Amplitude is 0.4 of full scale, about 13107; channels and bits keep PcmSound's defaults of 1
    // and 16.
    const double v = std::sin(2 * M_PI * hertz * i / rate) * 0.4 * 32767;
    const auto sample = static_cast<int16_t>(std::lround(v));
    s.samples += static_cast<char>(sample & 0xFF);
    s.samples += static_cast<char>((sample >> 8) & 0xFF);
  }
  return s;
}

}  // namespace platform
