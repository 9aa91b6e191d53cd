// The clips' offline mix against the game's own: the same music and sound through the SDL
// backend (heard through SDL's disk audio driver) and through the clip mixer, sample for sample.
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "replay/clip_mix.h"
#include "sdl/sdl_disk_audio.h"

namespace platform {
namespace {

using testing::StereoFrame;

constexpr size_t kBlock = 1024;  // the mixer's block of frames

// A few notes of two instruments, with the loudest velocity.
std::vector<uint8_t> tuneMidi() {
  const uint8_t track[] = {
      0x00, 0xC0, 0x00, 0x00, 0xC1, 0x28,              // piano, violin
      0x00, 0x90, 60,   127,  0x00, 0x91, 67, 127,     // both on
      48,   0x80, 60,   64,   0x00, 0x90, 64, 127,     // a second note
      48,   0x80, 64,   64,   0x00, 0x81, 67, 64,      // all off
      24,   0xFF, 0x2F, 0x00,
  };
  std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0,   0,   0,   6, 0, 0, 0,
                               1,   0,   96,  'M', 'T', 'r', 'k', 0, 0, 0, uint8_t(sizeof track)};
  file.insert(file.end(), std::begin(track), std::end(track));
  return file;
}

class ClipMixAgainstGameTest : public testing::DiskAudioTest {};

// Music from a block's start, then a loud tone at 22050 Hz mono (converted and resampled,
// summed onto the music past full scale, limited): the clip mixer gives the very samples the
// game's mixer played, from the music's first block on.
TEST_F(ClipMixAgainstGameTest, TheClipMixIsTheGamesMix) {
  startAudio(true);
  if (!backend_->openMusic()) GTEST_SKIP() << "no MIDI player: " << backend_->lastErrorText();
  const std::string piece = (folder_ / "tune.mid").string();
  const std::vector<uint8_t> midi = tuneMidi();
  std::ofstream(piece, std::ios::binary)
      .write(reinterpret_cast<const char*>(midi.data()), std::streamsize(midi.size()));
  WaveFormat format;
  format.formatTag = WAVE_FORMAT_PCM;
  format.channels = 1;
  format.samplesPerSec = 22050;
  format.avgBytesPerSec = 44100;
  format.blockAlign = 2;
  format.bitsPerSample = 16;
  std::vector<int16_t> tone(22050 / 5);
  for (size_t i = 0; i < tone.size(); ++i)
    tone[i] = int16_t(30000 * std::sin(2 * M_PI * 330 * double(i) / 22050));
  const auto* pcm = reinterpret_cast<const uint8_t*>(tone.data());
  const uint32_t bytes = uint32_t(tone.size() * 2);

  const uint32_t music = backend_->loadMusic(piece.c_str());
  ASSERT_NE(music, 0u) << backend_->lastErrorText();
  uint32_t sound = 0;
  ASSERT_EQ(backend_->createSound(format, pcm, bytes, sound), kOk);
  ASSERT_TRUE(backend_->playMusic(music, 0));
  SDL_Delay(200);
  ASSERT_EQ(backend_->playSound(sound), kOk);
  SDL_Delay(500);
  // What was mixed before the backend began closing (and halted its music), less what the
  // file's buffer may still hold.
  const size_t beforeClosing = std::filesystem::file_size(output_) / sizeof(StereoFrame);
  const std::vector<StereoFrame> game = heard();

  // The music came in at the start of a block; the sound at a later block's start.
  size_t start = 0;
  while (start < game.size() && game[start].left == 0 && game[start].right == 0) ++start;
  start -= start % kBlock;
  ASSERT_LT(start + 20 * kBlock, game.size());
  auto mix = [&](int64_t soundAt, size_t frames) {
    ClipMixer mixer;
    std::string error;
    AudioCall load{AudioCall::Kind::MusicLoad, 1};
    load.path = piece.c_str();
    EXPECT_TRUE(mixer.apply(load, 0, error)) << error;
    AudioCall play{AudioCall::Kind::MusicPlay, 1};
    EXPECT_TRUE(mixer.apply(play, 0, error)) << error;
    if (soundAt >= 0) {
      AudioCall made{AudioCall::Kind::SoundMade, 1};
      made.format = &format;
      made.pcm = pcm;
      made.bytes = bytes;
      EXPECT_TRUE(mixer.apply(made, 0, error)) << error;
      EXPECT_TRUE(mixer.apply({AudioCall::Kind::SoundPlay, 1}, uint64_t(soundAt), error));
    }
    std::vector<int16_t> out;
    mixer.mixUntil(frames, out);
    return out;
  };
  ASSERT_GT(beforeClosing, start + 24 * kBlock);
  const size_t frames = ((beforeClosing - start) / kBlock - 2) * kBlock;
  const std::vector<int16_t> musicAlone = mix(-1, frames);
  size_t differs = 0;
  while (differs < frames && musicAlone[differs * 2] == game[start + differs].left &&
         musicAlone[differs * 2 + 1] == game[start + differs].right)
    ++differs;
  ASSERT_GT(differs, 4 * kBlock) << "the music alone, up to the sound";
  ASSERT_LT(differs, frames - 8 * kBlock) << "the sound was heard";
  const size_t soundAt = differs - differs % kBlock;
  const std::vector<int16_t> both = mix(int64_t(soundAt), frames);
  size_t same = 0;
  while (same < frames && both[same * 2] == game[start + same].left &&
         both[same * 2 + 1] == game[start + same].right)
    ++same;
  EXPECT_EQ(same, frames) << "the first sample that differs, from the music's start";
  // The sum passed full scale where the tone met the music: the limiter had work to do.
  int loudest = 0;
  for (size_t i = soundAt * 2; i < (soundAt + kBlock) * 2; ++i) loudest = std::max(loudest, std::abs(int(both[i])));
  EXPECT_GT(loudest, 28000);
}

}  // namespace
}  // namespace platform
