// Tests of the SDL backend's sounds, heard through SDL's disk audio driver.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "sdl/sdl_disk_audio.h"

namespace platform {
namespace {

using testing::StereoFrame;
constexpr int kRate = testing::kMixerRate;

WaveFormat pcmFormat(uint16_t channels, uint32_t rate, uint16_t bits) {
  WaveFormat f;
  f.formatTag = WAVE_FORMAT_PCM;
  f.channels = channels;
  f.samplesPerSec = rate;
  f.bitsPerSample = bits;
  f.blockAlign = uint16_t(channels * bits / 8);
  f.avgBytesPerSec = rate * f.blockAlign;
  return f;
}

// A sine of the given frequency at half the full scale, in the format's own samples.
std::vector<uint8_t> sine(const WaveFormat& format, int ms, double hz) {
  const int frames = int(format.samplesPerSec) * ms / 1000;
  std::vector<uint8_t> pcm;
  for (int i = 0; i < frames; ++i) {
    const double v = 0.5 * std::sin(2 * M_PI * hz * i / format.samplesPerSec);
    for (int c = 0; c < format.channels; ++c) {
      if (format.bitsPerSample == 8) {
        pcm.push_back(uint8_t(std::lround(128 + 127 * v)));
      } else {
        const int16_t s = int16_t(std::lround(32767 * v));
        pcm.push_back(uint8_t(s & 0xFF));
        pcm.push_back(uint8_t((s >> 8) & 0xFF));
      }
    }
  }
  return pcm;
}

// Frames in the mixer's own format that say where in the sound they are: frame i is (i + 1,
// -(i + 1)). Nothing is converted on the way, so the output holds them unchanged.
std::vector<uint8_t> countingSound(int frames) {
  std::vector<uint8_t> pcm;
  for (int i = 0; i < frames; ++i) {
    for (const int16_t s : {int16_t(i + 1), int16_t(-(i + 1))}) {
      pcm.push_back(uint8_t(s & 0xFF));
      pcm.push_back(uint8_t((s >> 8) & 0xFF));
    }
  }
  return pcm;
}

// A stretch of the counting sound heard without a break, after gap frames of silence.
struct HeardRun {
  int first, last, gap;
};

class SdlSoundTest : public testing::DiskAudioTest {
 protected:
  void SetUp() override { startAudio(true); }

  uint32_t create(const WaveFormat& format, const std::vector<uint8_t>& pcm) {
    uint32_t handle = 0;
    EXPECT_EQ(backend_->createSound(format, pcm.data(), uint32_t(pcm.size()), handle), kOk);
    EXPECT_NE(handle, 0u);
    return handle;
  }

  // Waits until the sound has played out; the milliseconds that took, or -1 after timeoutMs.
  int waitForEnd(uint32_t handle, int timeoutMs = 3000) {
    const uint32_t start = SDL_GetTicks();
    while (backend_->soundPlaying(handle)) {
      if (int(SDL_GetTicks() - start) > timeoutMs) return -1;
      SDL_Delay(2);
    }
    return int(SDL_GetTicks() - start);
  }

  // The counting sound's runs in the output; anything else heard fails the test.
  static std::vector<HeardRun> runs(const std::vector<StereoFrame>& frames) {
    std::vector<HeardRun> found;
    int gap = 0;
    for (const StereoFrame& frame : frames) {
      if (frame.left == 0 && frame.right == 0) {
        ++gap;
        continue;
      }
      EXPECT_EQ(frame.right, -frame.left) << "not a frame of the counting sound";
      const int index = frame.left - 1;
      if (found.empty() || gap > 0 || index != found.back().last + 1) {
        found.push_back({index, index, gap});
      } else {
        found.back().last = index;
      }
      gap = 0;
    }
    return found;
  }
};

TEST_F(SdlSoundTest, SoundsOfEveryPcmLayoutPlayAtTheirPitchForTheirLength) {
  struct Case {
    uint16_t channels;
    uint32_t rate;
    uint16_t bits;
  } const cases[] = {{1, 22050, 16}, {2, 11025, 8}, {2, 48000, 16}};
  constexpr int kMs = 250;
  constexpr double kHz = 1000;
  std::vector<uint32_t> handles;
  for (const Case& c : cases) {
    const WaveFormat format = pcmFormat(c.channels, c.rate, c.bits);
    handles.push_back(create(format, sine(format, kMs, kHz)));
  }
  // One after the other, with silence between them.
  for (const uint32_t handle : handles) {
    EXPECT_FALSE(backend_->soundPlaying(handle));
    ASSERT_EQ(backend_->playSound(handle), kOk);
    EXPECT_TRUE(backend_->soundPlaying(handle));
    const int took = waitForEnd(handle);
    EXPECT_GE(took, kMs - 60) << "sound " << handle;
    EXPECT_LE(took, kMs + 250) << "sound " << handle;
    SDL_Delay(100);
  }

  // Each loud stretch: its length, its loudest sample and how often it crosses zero.
  const std::vector<StereoFrame> frames = heard();
  struct Stretch {
    size_t first = 0, last = 0;
  };
  std::vector<Stretch> stretches;
  for (size_t i = 0; i < frames.size(); ++i) {
    if (std::abs(frames[i].left) < 2000) continue;
    if (stretches.empty() || i - stretches.back().last > size_t(kRate / 50)) {
      stretches.push_back({i, i});
    }
    stretches.back().last = i;
  }
  ASSERT_EQ(stretches.size(), std::size(cases));
  for (size_t k = 0; k < stretches.size(); ++k) {
    SCOPED_TRACE(::testing::Message() << "sound " << k + 1);
    const Stretch s = stretches[k];
    EXPECT_NEAR(double(s.last - s.first), kRate * kMs / 1000.0, kRate * 0.01);
    int peak = 0;
    int crossings = 0;
    for (size_t i = s.first; i <= s.last; ++i) {
      peak = std::max(peak, std::abs(int(frames[i].left)));
      EXPECT_EQ(frames[i].left, frames[i].right);
      if (i > s.first && (frames[i - 1].left < 0) != (frames[i].left < 0)) ++crossings;
    }
    EXPECT_NEAR(peak, 16384, 1200);
    EXPECT_NEAR(crossings, 2 * kHz * kMs / 1000, 8);
  }
}

TEST_F(SdlSoundTest, StopKeepsThePlaceRewindGoesBackAndAnEndedSoundStartsAgain) {
  constexpr int kFrames = kRate * 3 / 10;
  const uint32_t sound = create(pcmFormat(2, kRate, 16), countingSound(kFrames));
  auto phaseEnd = [&] {
    ASSERT_GE(waitForEnd(sound), 0);
    SDL_Delay(80);
  };

  // 1: stopped part way, then played on from where it stopped.
  ASSERT_EQ(backend_->playSound(sound), kOk);
  SDL_Delay(100);
  backend_->stopSound(sound);
  EXPECT_FALSE(backend_->soundPlaying(sound));
  SDL_Delay(100);
  ASSERT_EQ(backend_->playSound(sound), kOk);
  EXPECT_TRUE(backend_->soundPlaying(sound));
  phaseEnd();

  // 2: a play while playing changes nothing; stopped, rewound and played, it starts over.
  ASSERT_EQ(backend_->playSound(sound), kOk);
  SDL_Delay(60);
  ASSERT_EQ(backend_->playSound(sound), kOk);
  SDL_Delay(40);
  backend_->stopSound(sound);
  backend_->rewindSound(sound);
  ASSERT_EQ(backend_->playSound(sound), kOk);
  phaseEnd();

  // 3: rewound while playing, it plays on from the start.
  ASSERT_EQ(backend_->playSound(sound), kOk);
  SDL_Delay(100);
  backend_->rewindSound(sound);
  EXPECT_TRUE(backend_->soundPlaying(sound));
  phaseEnd();

  // 4: stopped and rewound, it waits silent and then plays from the start.
  ASSERT_EQ(backend_->playSound(sound), kOk);
  SDL_Delay(100);
  backend_->stopSound(sound);
  backend_->rewindSound(sound);
  EXPECT_FALSE(backend_->soundPlaying(sound));
  SDL_Delay(100);
  ASSERT_EQ(backend_->playSound(sound), kOk);
  phaseEnd();

  const std::vector<HeardRun> got = runs(heard());
  ASSERT_EQ(got.size(), 8u);
  constexpr int kBuffers = 2 * 1024;  // the mixer may fill a buffer or two between two calls
  constexpr int kPause = kRate / 20;  // well below the 100 ms waits
  const int last = kFrames - 1;
  // Phase 1.
  EXPECT_EQ(got[0].first, 0);
  EXPECT_GT(got[0].last, 0);
  EXPECT_EQ(got[1].first, got[0].last + 1);
  EXPECT_GT(got[1].gap, kPause);
  EXPECT_EQ(got[1].last, last);
  // Phases 2 and 3: cut short and heard again from the start at once.
  for (const size_t k : {2u, 4u}) {
    SCOPED_TRACE(k);
    EXPECT_EQ(got[k].first, 0);
    EXPECT_GT(got[k].last, kRate * 3 / 40) << "played on through the second play";
    EXPECT_LT(got[k].last, last);
    EXPECT_EQ(got[k + 1].first, 0);
    EXPECT_LT(got[k + 1].gap, kBuffers);
    EXPECT_EQ(got[k + 1].last, last);
  }
  // Phase 4.
  EXPECT_EQ(got[6].first, 0);
  EXPECT_LT(got[6].last, last);
  EXPECT_EQ(got[7].first, 0);
  EXPECT_GT(got[7].gap, kPause);
  EXPECT_EQ(got[7].last, last);
}

TEST_F(SdlSoundTest, PausedSoundsHoldTheirPlaceAndGoOnFromThere) {
  constexpr int kFrames = kRate * 3 / 10;
  const uint32_t sound = create(pcmFormat(2, kRate, 16), countingSound(kFrames));
  auto phaseEnd = [&] {
    ASSERT_GE(waitForEnd(sound), 0);
    SDL_Delay(80);
  };

  // 1: paused part way it still counts as playing, and resumed it goes on from there.
  ASSERT_EQ(backend_->playSound(sound), kOk);
  SDL_Delay(100);
  backend_->pauseSounds(true);
  SDL_Delay(150);
  EXPECT_TRUE(backend_->soundPlaying(sound));
  backend_->pauseSounds(false);
  phaseEnd();

  // 2: stopped before the pause, it stays stopped after it until played again.
  ASSERT_EQ(backend_->playSound(sound), kOk);
  SDL_Delay(100);
  backend_->stopSound(sound);
  backend_->pauseSounds(true);
  backend_->pauseSounds(false);
  SDL_Delay(150);
  EXPECT_FALSE(backend_->soundPlaying(sound));
  ASSERT_EQ(backend_->playSound(sound), kOk);
  phaseEnd();

  // 3: played or rewound while paused, it waits held and plays from the start once resumed.
  backend_->pauseSounds(true);
  ASSERT_EQ(backend_->playSound(sound), kOk);
  SDL_Delay(150);
  backend_->rewindSound(sound);
  SDL_Delay(50);
  EXPECT_TRUE(backend_->soundPlaying(sound));
  backend_->pauseSounds(false);
  phaseEnd();

  const std::vector<HeardRun> got = runs(heard());
  ASSERT_EQ(got.size(), 5u);
  constexpr int kPause = kRate / 10;  // the 150 ms waits, less a mixer buffer or two
  const int last = kFrames - 1;
  for (const size_t k : {0u, 2u}) {
    SCOPED_TRACE(k);
    EXPECT_EQ(got[k].first, 0);
    EXPECT_GT(got[k].last, 0);
    EXPECT_LT(got[k].last, last);
    EXPECT_EQ(got[k + 1].first, got[k].last + 1);
    EXPECT_GT(got[k + 1].gap, kPause);
    EXPECT_EQ(got[k + 1].last, last);
  }
  EXPECT_EQ(got[4].first, 0);
  EXPECT_GT(got[4].gap, kPause);
  EXPECT_EQ(got[4].last, last);
}

TEST_F(SdlSoundTest, EverySoundHasAChannelOfItsOwn) {
  constexpr int kSounds = 40;
  const WaveFormat format = pcmFormat(1, 22050, 16);
  const std::vector<uint8_t> pcm = sine(format, 400, 300);
  std::vector<uint32_t> handles;
  for (int i = 0; i < kSounds; ++i) handles.push_back(create(format, pcm));
  for (const uint32_t handle : handles) ASSERT_EQ(backend_->playSound(handle), kOk);
  for (const uint32_t handle : handles) EXPECT_TRUE(backend_->soundPlaying(handle)) << handle;

  // Released sounds give their handles and channels to new ones.
  const int channels = Mix_AllocateChannels(-1);
  for (int i = 0; i < 10; ++i) backend_->releaseSound(handles[size_t(i)]);
  for (int i = 0; i < 10; ++i) {
    const uint32_t handle = create(format, pcm);
    EXPECT_LE(handle, uint32_t(kSounds)) << "a released slot is taken again";
    ASSERT_EQ(backend_->playSound(handle), kOk);
    EXPECT_TRUE(backend_->soundPlaying(handle));
  }
  EXPECT_EQ(Mix_AllocateChannels(-1), channels);
  for (int i = 10; i < kSounds; ++i) EXPECT_TRUE(backend_->soundPlaying(handles[size_t(i)]));
}

// A demonstration left running loads and releases a battle's sounds again and again: the table
// takes released slots back and never grows; full, it refuses.
TEST_F(SdlSoundTest, TheSoundTableKeepsItsSizeOverAThousandBattles) {
  const WaveFormat format = pcmFormat(1, 22050, 8);
  const std::vector<uint8_t> pcm(64, 128);
  constexpr uint32_t kBattleSounds = 50;
  uint32_t highestSound = 0;
  for (int battle = 0; battle < 1000; ++battle) {
    std::vector<uint32_t> handles;
    for (uint32_t i = 0; i < kBattleSounds; ++i) handles.push_back(create(format, pcm));
    for (const uint32_t h : handles) highestSound = std::max(highestSound, h);
    for (const uint32_t h : handles) backend_->releaseSound(h);
  }
  EXPECT_EQ(highestSound, kBattleSounds);

  std::vector<uint32_t> handles;
  for (uint32_t i = 0; i < kMaxSounds; ++i) handles.push_back(create(format, pcm));
  uint32_t handle = 99;
  EXPECT_EQ(backend_->createSound(format, pcm.data(), uint32_t(pcm.size()), handle),
            kErrOutOfMemory);
  EXPECT_EQ(handle, 0u);
  EXPECT_EQ(backend_->lastErrorText(), "Every one of the 256 sounds is in use.");
  backend_->releaseSound(handles[7]);
  EXPECT_EQ(create(format, pcm), handles[7]);
  EXPECT_EQ(Mix_AllocateChannels(-1), int(kMaxSounds));
}

TEST_F(SdlSoundTest, OddSoundsAndUnknownHandlesAreHandled) {
  struct Case {
    const char* what;
    WaveFormat format;
  };
  std::vector<Case> refused = {{"compressed", pcmFormat(1, 22050, 16)},
                               {"four channels", pcmFormat(4, 22050, 16)},
                               {"24-bit", pcmFormat(1, 22050, 24)},
                               {"32-bit", pcmFormat(1, 22050, 32)},
                               {"4-bit", pcmFormat(1, 22050, 4)},
                               {"no channels", pcmFormat(0, 22050, 16)},
                               {"three channels", pcmFormat(3, 22050, 16)},
                               {"rate 0", pcmFormat(1, 0, 16)},
                               {"rate 10", pcmFormat(1, 10, 16)},
                               {"rate 1000000", pcmFormat(1, 1000000, 16)},
                               {"no block", pcmFormat(1, 22050, 16)},
                               {"no bytes per second", pcmFormat(1, 22050, 16)}};
  refused[0].format.formatTag = 2;
  refused[10].format.blockAlign = 0;
  refused[11].format.avgBytesPerSec = 0;
  const uint8_t pcm[64] = {};
  for (const Case& c : refused) {
    uint32_t handle = 99;
    EXPECT_EQ(backend_->createSound(c.format, pcm, sizeof pcm, handle), 0x88780064u) << c.what;
    EXPECT_EQ(handle, 0u) << c.what;
  }

  // No data, or less than a frame: a sound buffer cannot be empty.
  for (const uint32_t bytes : {0u, 3u}) {
    uint32_t handle = 99;
    EXPECT_EQ(backend_->createSound(pcmFormat(2, 22050, 16), pcm, bytes, handle), 0x88780064u)
        << bytes << " bytes";
    EXPECT_EQ(handle, 0u);
  }
  // One whole frame is a sound.
  uint32_t shortest = 0;
  ASSERT_EQ(backend_->createSound(pcmFormat(2, 22050, 16), pcm, 4, shortest), kOk);
  EXPECT_EQ(backend_->playSound(shortest), kOk);
  EXPECT_GE(waitForEnd(shortest, 200), 0);

  const uint32_t sound = create(pcmFormat(1, 22050, 8), std::vector<uint8_t>(2205, 200));
  backend_->releaseSound(sound);
  for (const uint32_t handle : {0u, sound, 1000u}) {
    EXPECT_EQ(backend_->playSound(handle), 0x88780032u) << handle;
    EXPECT_FALSE(backend_->soundPlaying(handle));
    backend_->stopSound(handle);
    backend_->rewindSound(handle);
    backend_->releaseSound(handle);
  }
}

TEST(SdlSoundStart, SoundsNeedTheSoundDevice) {
  std::unique_ptr<Backend> backend = makeSdlBackend();
  const uint8_t pcm[4] = {};
  uint32_t handle = 99;
  EXPECT_EQ(backend->createSound(pcmFormat(1, 22050, 16), pcm, sizeof pcm, handle), 0x887800AAu);
  EXPECT_EQ(handle, 0u);
  EXPECT_EQ(backend->loadMusic("/nonexistent.mid"), 0u);
  EXPECT_TRUE(backend->stopMusic());
}

}  // namespace
}  // namespace platform
