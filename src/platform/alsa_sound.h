// Sound on the host's ALSA device: WAV files played asynchronously (a new sound replaces the one
// playing, as the Windows player does) or synchronously, and tones. Without a sound device, or
// with a file that cannot be played, nothing is heard and nothing fails.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/sound.h"
#include "platform/wav_file.h"

namespace platform {

class AlsaSound : public Sound {
 public:
  AlsaSound() = default;
  ~AlsaSound() override;
  void play(const std::string& path, Mode mode, int flags = 0) override;
  void tone(int hertz, int milliseconds) override;

 private:
  void stopAsync();
  // Plays to the end or until stop is set; false when no device could be opened.
  static bool playPcm(const PcmSound& sound, const std::atomic<bool>& stop);

  std::mutex lock_;
  std::thread worker_;
  std::atomic<bool> stop_{false};
};

}  // namespace platform
