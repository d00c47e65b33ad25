// Sound playback: WAV files synchronous or asynchronous, and tones.
#pragma once

#include <string>

namespace platform {

class Sound {
 public:
  enum class Mode { Async, Sync };
  virtual ~Sound() = default;
  // Plays a WAV file; flags other than the two modes are passed on to the player as they are.
  virtual void play(const std::string& path, Mode mode, int flags = 0) = 0;
  virtual void tone(int hertz, int milliseconds) = 0;
};

// Plays nothing; for installations and tests without sound.
class SilentSound : public Sound {
 public:
  void play(const std::string&, Mode, int) override {}
  void tone(int, int) override {}
};

}  // namespace platform
