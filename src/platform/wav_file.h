// The PCM WAV files the sound cues and spoken numbers are kept in: RIFF "WAVE" with a "fmt "
// chunk of plain PCM (8 or 16 bits, 1 or 2 channels) and a "data" chunk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct PcmSound {
  int channels = 1;
  int rate = 22050;
  int bits = 16;
  std::string samples;  // as stored: 8-bit unsigned or 16-bit little-endian signed
};

// False with the reason for a file that is not such a WAV (or is cut short).
bool parseWav(const std::string& bytes, PcmSound& out, std::string& why);
// A WAV file of the sound (for tones and tests).
std::string wavBytes(const PcmSound& sound);
// A sine tone of 16-bit mono samples.
PcmSound toneSound(int hertz, int milliseconds, int rate = 22050);

}  // namespace platform
