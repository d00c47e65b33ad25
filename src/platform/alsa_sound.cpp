/*
 * Plays sounds on an ALSA device. An asynchronous sound runs on one worker thread that watches the
 * shared stop flag. Each new play or tone first ends that sound through stopAsync, which joins the
 * thread under the lock.
 */
#include "platform/alsa_sound.h"

#include <alsa/asoundlib.h>

#include "platform/file.h"

namespace platform {

namespace {

// ALSA's own complaints (no card, no server) are not the operator's business.
void quiet(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

AlsaSound::~AlsaSound() { stopAsync(); }

void AlsaSound::stopAsync() {
  std::lock_guard<std::mutex> guard(lock_);
  stop_ = true;
  if (worker_.joinable()) worker_.join();
  stop_ = false;
}

bool AlsaSound::playPcm(const PcmSound& sound, const std::atomic<bool>& stop) {
  // Installed before each open so that ALSA's messages never reach standard error.
  snd_lib_error_set_handler(quiet);
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, device_.c_str(), SND_PCM_STREAM_PLAYBACK, 0) < 0) return false;
  const snd_pcm_format_t format = sound.bits == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
  // Soft resampling is allowed and 0.2 s (200000 µs) of latency is requested; 8-bit WAV data is
  // unsigned, and anything else is taken as 16-bit little-endian.
  if (snd_pcm_set_params(pcm, format, SND_PCM_ACCESS_RW_INTERLEAVED, static_cast<unsigned>(sound.channels),
                         static_cast<unsigned>(sound.rate), 1, 200000) < 0) {
    snd_pcm_close(pcm);
    return false;
  }
  const size_t frameBytes = static_cast<size_t>(sound.channels * sound.bits / 8);
  // Only whole frames are played: 2 channels of 16 bits make 4 bytes a frame, so 4410 bytes give
  // 1102 frames.
  const size_t frames = sound.samples.size() / frameBytes;
  size_t done = 0;
  while (done < frames && !stop) {
    const size_t chunk = std::min<size_t>(frames - done, 1024);
    snd_pcm_sframes_t n = snd_pcm_writei(pcm, sound.samples.data() + done * frameBytes, chunk);
    // An underrun or suspend is recovered quietly; only an error that recovery cannot clear ends
    // the loop.
    if (n < 0) n = snd_pcm_recover(pcm, static_cast<int>(n), 1);
    if (n < 0) break;
    done += static_cast<size_t>(n);
  }
  // A stopped sound is dropped at once; one that played out is drained so its tail is heard.
  if (stop) snd_pcm_drop(pcm);
  else snd_pcm_drain(pcm);
  snd_pcm_close(pcm);
  ++heard_;
  return true;
}

void AlsaSound::play(const std::string& path, Mode mode, int) {
  std::string bytes, why;
  int error = 0;
  PcmSound sound;
  // A file that is missing or cannot be read or parsed leaves any sound already playing untouched.
  if (!isFile(path) || !readWholeFile(path, bytes, error) || !parseWav(bytes, sound, why)) return;
  stopAsync();
  if (mode == Mode::Sync) {
    std::atomic<bool> never{false};
    playPcm(sound, never);
    return;
  }
  std::lock_guard<std::mutex> guard(lock_);
  // The decoded sound is moved into the thread, which reads stop_ through its reference to the
  // member.
  worker_ = std::thread([this, sound = std::move(sound)] { playPcm(sound, stop_); });
}

void AlsaSound::tone(int hertz, int milliseconds) {
  stopAsync();
  std::atomic<bool> never{false};
  playPcm(toneSound(hertz, milliseconds), never);
}

}  // namespace platform
