// The kit's battle music and fighters' sounds mixed by the SDL backend, heard through SDL's disk
// audio driver: the music leaves the sounds room, and the mix never reaches full scale.
#include <SDL_mixer.h>

#include <filesystem>
#include <string>
#include <vector>

#include "audio/music.h"
#include "audio/sound.h"
#include "platform/peak_limiter.h"
#include "platform/sound_buffer.h"
#include "sdl/sdl_disk_audio.h"

namespace {

using platform::testing::loudestSample;
using platform::testing::StereoFrame;

const std::filesystem::path kKit = VANTOREL_KIT_DATA;
constexpr int kFullScale = 32767;
// The loudest a battle piece may be alone: -4 dBFS (the kit levels them at about -6).
constexpr int kMusicCeiling = 20675;

size_t fullScaleSamples(const std::vector<StereoFrame>& frames) {
  size_t n = 0;
  for (const StereoFrame& f : frames)
    n += (std::abs(int(f.left)) >= kFullScale) + (std::abs(int(f.right)) >= kFullScale);
  return n;
}

class MixLevelsTest : public platform::testing::GameDiskAudioTest {
 protected:
  void start(bool realTime) {
    if (!std::filesystem::exists(kKit / "clist.cfg")) GTEST_SKIP() << "no kit data";
    startGameAudio(realTime);
    if (!DSInit()) GTEST_SKIP() << "no sound: " << backend_->lastErrorText();
    if (!DMInit()) GTEST_SKIP() << "no MIDI player: " << backend_->lastErrorText();
  }
};

class BattleMusicLevelTest : public MixLevelsTest,
                             public ::testing::WithParamInterface<const char*> {};

// A whole pass of the piece, rendered as fast as the MIDI player goes.
TEST_P(BattleMusicLevelTest, APieceAlonePeaksUnderItsCeiling) {
  start(false);
  const std::string path = (kKit / "music" / GetParam()).string();
  ASSERT_TRUE(DMStartMusic(path.c_str(), 0));
  const uint32_t begun = SDL_GetTicks();
  while (Mix_PlayingMusic() && SDL_GetTicks() - begun < 60000) SDL_Delay(10);
  EXPECT_FALSE(Mix_PlayingMusic()) << "a pass took over a minute to render";
  ASSERT_TRUE(DMStopMusic());
  const std::vector<StereoFrame> frames = hear();
  EXPECT_GT(frames.size(), size_t(60 * platform::testing::kMixerRate)) << "less than a minute";
  const int peak = loudestSample(frames);
  EXPECT_LE(peak, kMusicCeiling);
  EXPECT_GT(peak, kMusicCeiling / 2) << "turned down further than its ceiling asks";
}

INSTANTIATE_TEST_SUITE_P(Kit, BattleMusicLevelTest,
                         ::testing::Values("battle1.mid", "battle2.mid", "battle3.mid",
                                           "battle4.mid", "battle5.mid"));

// The loudest piece under every sound of two fighters started together, three times a second
// for two seconds: far more than any fight plays at once, so the limiter has work to do.
TEST_F(MixLevelsTest, AFightsLoudestMomentsStayUnderFullScale) {
  start(true);
  std::vector<platform::SoundBuffer*> sounds;
  for (const char* fighter : {"korrin", "grusk"}) {
    for (const char* name : {"hit", "hit2", "blast", "guard", "special", "kishot"}) {
      const std::string path =
          (kKit / "chars" / fighter / "sounds" / (std::string(name) + ".wav")).string();
      sounds.push_back(DSLoadWave(path.c_str()));
      ASSERT_NE(sounds.back(), nullptr) << path;
    }
  }
  const std::string piece = (kKit / "music" / "battle2.mid").string();
  ASSERT_TRUE(DMStartMusic(piece.c_str(), 100));
  SDL_Delay(300);
  for (int round = 0; round < 6; ++round) {
    for (platform::SoundBuffer* s : sounds) ASSERT_TRUE(DSPlayWave(s, 0, 0, 0));
    SDL_Delay(330);
  }
  ASSERT_TRUE(DMStopMusic());
  for (platform::SoundBuffer* s : sounds) s->Release();
  const std::vector<StereoFrame> frames = hear();
  ASSERT_GT(frames.size(), size_t(platform::testing::kMixerRate));
  EXPECT_EQ(fullScaleSamples(frames), 0u);
  EXPECT_LE(loudestSample(frames), platform::PeakLimiter::kThreshold);
  // Loud all the same: turned down to the limiter's threshold, not far below it.
  EXPECT_GE(loudestSample(frames), platform::PeakLimiter::kThreshold * 9 / 10);
}

}  // namespace
