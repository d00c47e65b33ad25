#include "platform/alsa_sound.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/wav_file.h"
#include "support/test_support.h"

namespace {

TEST(WavFile, ReadsWhatItWritesAndRefusesTheRest) {
  const platform::PcmSound tone = platform::toneSound(900, 55);
  EXPECT_EQ(tone.samples.size(), 2424u);  // 1,212 samples of two bytes
  platform::PcmSound back;
  std::string why;
  ASSERT_TRUE(platform::parseWav(platform::wavBytes(tone), back, why)) << why;
  EXPECT_EQ(back.samples, tone.samples);
  EXPECT_EQ(back.rate, 22050);

  std::string cut = platform::wavBytes(tone);
  cut.resize(cut.size() - 101);  // a recording cut short plays what is there, whole frames only
  ASSERT_TRUE(platform::parseWav(cut, back, why));
  EXPECT_EQ(back.samples.size() % 2, 0u);
  EXPECT_LT(back.samples.size(), tone.samples.size());

  std::string compressed = platform::wavBytes(tone);
  compressed[20] = 2;  // ADPCM
  const std::string bad[] = {"", "RIFF", "RIFF\x10\0\0\0WAVEdata", compressed, std::string(64, '\0')};
  for (const std::string& b : bad) EXPECT_FALSE(platform::parseWav(b, back, why)) << b.size();
}

// Without a sound device (as on a build machine), or with files that cannot be played, nothing is
// heard and nothing fails; where a device answers (ALSA's "null" output, present on every host)
// the same calls are heard.
TEST(AlsaSound, SilenceIsNeverAnError) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("tone.wav"), platform::wavBytes(platform::toneSound(800, 20)));
  testsupport::writeFile(dir.file("junk.wav"), "not a sound");
  using Mode = platform::Sound::Mode;
  struct Call {
    const char* what;
    std::function<void(platform::AlsaSound&)> call;
    bool playable;
  };
  const Call calls[] = {
      {"missing file", [&](auto& s) { s.play(dir.file("missing.wav"), Mode::Async); }, false},
      {"junk file", [&](auto& s) { s.play(dir.file("junk.wav"), Mode::Sync); }, false},
      {"folder", [&](auto& s) { s.play(dir.path(), Mode::Sync); }, false},
      {"file, async", [&](auto& s) { s.play(dir.file("tone.wav"), Mode::Async); }, true},
      {"file, sync", [&](auto& s) { s.play(dir.file("tone.wav"), Mode::Sync); }, true},
      {"tone", [](auto& s) { s.tone(900, 10); }, true},
  };
  for (const char* device : {"yardscale-no-such-device", "null"}) {
    const bool answers = std::string(device) == "null";
    for (const Call& c : calls) {
      SCOPED_TRACE(std::string(device) + ": " + c.what);
      platform::AlsaSound sound(device);
      EXPECT_NO_THROW(c.call(sound));
      EXPECT_NO_THROW(c.call(sound));  // a second sound replaces or follows the first
      sound.tone(900, 0);              // ends an asynchronous sound first, so it is counted
      EXPECT_EQ(sound.heard(), answers ? (c.playable ? 2 : 0) + 1 : 0);
    }
  }
}

}  // namespace
