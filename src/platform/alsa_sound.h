// Sound on the host's ALSA device: WAV files played asynchronously (a new sound replaces the one
// playing, as the Windows player does) or synchronously, and tones. Without a sound device, or
// with a file that cannot be played, nothing is heard and nothing fails.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "platform/sound.h"
#include "platform/wav_file.h"

namespace platform {

class AlsaSound : public Sound {
 public:
  // device is the ALSA name of the output ("default": the host's choice).
  explicit AlsaSound(std::string device = "default") : device_(std::move(device)) {}
  ~AlsaSound() override;
  void play(const std::string& path, Mode mode, int flags = 0) override;
  void tone(int hertz, int milliseconds) override;
  // How many sounds reached the device so far (an asynchronous one once the next call or the
  // destructor has ended it).
  int heard() const { return heard_; }

 private:
  void stopAsync();
  // Plays to the end or until stop is set; false when no device could be opened.
  bool playPcm(const PcmSound& sound, const std::atomic<bool>& stop);

  std::mutex lock_;
  std::thread worker_;
  std::atomic<bool> stop_{false};
  const std::string device_;
  std::atomic<int> heard_{0};
};

}  // namespace platform
