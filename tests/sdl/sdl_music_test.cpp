// Tests of the SDL backend's MIDI music, heard through SDL's disk audio driver.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sdl/sdl_disk_audio.h"

namespace platform {
namespace {

using testing::kMixerRate;
using testing::StereoFrame;

// A standard MIDI file of one piano note: 250 ms of the note, then 250 ms of rest.
std::vector<uint8_t> oneNoteMidi() {
  const uint8_t track[] = {
      0x00, 0xC0, 0x00,        // piano
      0x00, 0x90, 72,   100,   // note on
      48,   0x80, 72,   64,    // note off a half beat later (96 ticks a beat, 120 a minute)
      48,   0xFF, 0x2F, 0x00,  // end of the track a half beat after that
  };
  std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0,   0,   0,   6, 0, 0, 0,
                               1,   0,   96,  'M', 'T', 'r', 'k', 0, 0, 0, uint8_t(sizeof track)};
  file.insert(file.end(), std::begin(track), std::end(track));
  return file;
}

// How many times a sound starts: the left channel's 20 ms peaks rising past half the loudest
// after falling below a tenth of it.
int onsets(const std::vector<StereoFrame>& frames) {
  constexpr size_t kWindow = kMixerRate / 50;
  std::vector<int> peaks;
  for (size_t i = 0; i < frames.size(); i += kWindow) {
    int peak = 0;
    for (size_t j = i; j < std::min(frames.size(), i + kWindow); ++j) {
      peak = std::max(peak, std::abs(int(frames[j].left)));
    }
    peaks.push_back(peak);
  }
  const int loudest = peaks.empty() ? 0 : *std::max_element(peaks.begin(), peaks.end());
  int count = 0;
  bool quiet = true;
  for (const int peak : peaks) {
    if (quiet && peak > loudest / 2) {
      ++count;
      quiet = false;
    } else if (peak < loudest / 10) {
      quiet = true;
    }
  }
  return count;
}

class SdlMusicTest : public testing::DiskAudioTest {
 protected:
  void SetUp() override {
    // The output is only looked at afterwards, so the driver need not keep time.
    startAudio(false);
    if (!backend_->openMusic()) GTEST_SKIP() << "no MIDI player: " << backend_->lastErrorText();
    onePath_ = (folder_ / "one.mid").string();
    const std::vector<uint8_t> bytes = oneNoteMidi();
    std::ofstream(onePath_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

  // Waits until the piece and its last note's sound have ended.
  static void waitForSilence() {
    const uint32_t start = SDL_GetTicks();
    while (Mix_PlayingMusic() && SDL_GetTicks() - start < 20000) SDL_Delay(5);
    EXPECT_FALSE(Mix_PlayingMusic());
  }

  std::string onePath_;
};

TEST_F(SdlMusicTest, APiecePlaysOnceAndThenOnceForEachRepeat) {
  const uint32_t piece = backend_->loadMusic(onePath_.c_str());
  ASSERT_NE(piece, 0u) << backend_->lastErrorText();
  ASSERT_TRUE(backend_->playMusic(piece, 0));
  waitForSilence();
  ASSERT_TRUE(backend_->playMusic(piece, 2));
  waitForSilence();
  EXPECT_EQ(onsets(heard()), 1 + 3);
}

// Pausing the sounds leaves the music alone: the piece plays on to its end while they are held.
TEST_F(SdlMusicTest, MusicPlaysOnWhileTheSoundsArePaused) {
  const uint32_t piece = backend_->loadMusic(onePath_.c_str());
  ASSERT_NE(piece, 0u) << backend_->lastErrorText();
  ASSERT_TRUE(backend_->playMusic(piece, 2));
  backend_->pauseSounds(true);
  EXPECT_FALSE(Mix_PausedMusic());
  waitForSilence();
  backend_->pauseSounds(false);
  EXPECT_EQ(onsets(heard()), 3);
}

TEST_F(SdlMusicTest, RealPiecesPlayUntilStopped) {
  const std::filesystem::path corpus = VANTOREL_SHARED_DIR "/corpus/midi";
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "the MIDI corpus is absent";
  std::vector<uint32_t> pieces;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    if (entry.path().extension() != ".mid") continue;
    pieces.push_back(backend_->loadMusic(entry.path().c_str()));
    EXPECT_NE(pieces.back(), 0u) << entry.path() << ": " << backend_->lastErrorText();
  }
  ASSERT_FALSE(pieces.empty());
  for (const uint32_t piece : pieces) {
    ASSERT_TRUE(backend_->playMusic(piece, 100));
    SDL_Delay(150);
    EXPECT_TRUE(Mix_PlayingMusic());
  }
  EXPECT_TRUE(backend_->stopMusic());
  EXPECT_FALSE(Mix_PlayingMusic());
  SDL_Delay(100);

  const std::vector<StereoFrame> frames = heard();
  ASSERT_GT(frames.size(), size_t(kMixerRate));
  const auto loud = std::count_if(frames.begin(), frames.end(),
                                  [](StereoFrame f) { return std::abs(f.left) > 1000; });
  EXPECT_GT(loud, kMixerRate / 2) << "at least half a second of music";
  // Stopping ends the sound at once, with no note left ringing.
  const auto tail = frames.end() - kMixerRate / 5;
  EXPECT_TRUE(std::all_of(tail, frames.end(), [](StereoFrame f) { return f.left == 0; }));
}

TEST_F(SdlMusicTest, PiecesReplaceEachOtherAndReleasingStopsOnlyTheOnePlaying) {
  const uint32_t first = backend_->loadMusic(onePath_.c_str());
  const uint32_t second = backend_->loadMusic(onePath_.c_str());
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  EXPECT_NE(first, second);
  ASSERT_TRUE(backend_->playMusic(first, 100));
  ASSERT_TRUE(backend_->playMusic(second, 100));
  backend_->releaseMusic(first);
  EXPECT_TRUE(Mix_PlayingMusic()) << "the released piece was no longer playing";
  EXPECT_FALSE(backend_->playMusic(first, 0)) << "released";
  backend_->releaseMusic(second);
  EXPECT_FALSE(Mix_PlayingMusic());
  EXPECT_FALSE(backend_->playMusic(second, 0));
  EXPECT_FALSE(backend_->playMusic(0, 0));
  EXPECT_FALSE(backend_->playMusic(99, 0));
  backend_->releaseMusic(99);
}

// Each screen loads its piece and releases it: the table takes released slots back and never
// grows; full, it refuses.
TEST_F(SdlMusicTest, TheMusicTableKeepsItsSizeAndRefusesWhenFull) {
  for (int screen = 0; screen < 20; ++screen) {
    const uint32_t piece = backend_->loadMusic(onePath_.c_str());
    ASSERT_EQ(piece, 1u) << screen;
    backend_->releaseMusic(piece);
  }
  std::vector<uint32_t> pieces;
  for (uint32_t i = 0; i < kMaxMusicPieces; ++i)
    pieces.push_back(backend_->loadMusic(onePath_.c_str()));
  EXPECT_EQ(pieces.back(), kMaxMusicPieces);
  EXPECT_EQ(backend_->loadMusic(onePath_.c_str()), 0u);
  EXPECT_EQ(backend_->lastErrorText(), "Every one of the 16 music pieces is in use.");
  backend_->releaseMusic(pieces[3]);
  const uint32_t again = backend_->loadMusic(onePath_.c_str());
  EXPECT_EQ(again, pieces[3]);
  ASSERT_TRUE(backend_->playMusic(again, 0));
  waitForSilence();
  EXPECT_EQ(onsets(heard()), 1);
}

TEST_F(SdlMusicTest, OnlyStandardMidiFilesLoad) {
  const std::string wave = (folder_ / "sound.wav").string();
  const char riff[] = "RIFF\x24\0\0\0WAVEfmt ";
  std::ofstream(wave, std::ios::binary).write(riff, sizeof riff - 1) << std::string(32, '\0');
  const std::string empty = (folder_ / "empty.mid").string();
  std::ofstream{empty};
  for (const std::string& path :
       {wave, empty, (folder_ / "missing.mid").string(), folder_.string()}) {
    EXPECT_EQ(backend_->loadMusic(path.c_str()), 0u) << path;
  }
  EXPECT_EQ(backend_->loadMusic(nullptr), 0u);
}

}  // namespace
}  // namespace platform
