// The game's own sound and music calls on the SDL backend, heard through the disk audio driver.
#include <cmath>
#include <fstream>

#include "audio/music.h"
#include "audio/sound.h"
#include "sdl/sdl_disk_audio.h"

namespace {

using platform::testing::loudestSample;

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Low byte first, as RIFF wants: 22050 is 0x5622 and goes in as 22 56 00 00. It overwrites four
// bytes, so b must already reach past at + 3.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// 300 ms of a 440 Hz tone, 16-bit mono at 22050 Hz.
std::vector<uint8_t> toneWave() {
  const uint32_t samples = 22050 * 3 / 10;
  // The zero fill matters: the header's 16-bit fields get their low byte alone below, and their
  // high byte stays 0.
  std::vector<uint8_t> w(44 + samples * 2, 0);
  std::copy_n("RIFF----WAVEfmt ", 16, w.begin());
  // The RIFF size leaves out its own first 8 bytes: 6615 samples make 13230 bytes of data, a file
  // of 13274 and a size of 13266.
  put32(w, 4, uint32_t(w.size() - 8));
  put32(w, 16, 16);
  w[20] = 1;
  w[22] = 1;
  put32(w, 24, 22050);
  put32(w, 28, 44100);
  w[32] = 2;
  w[34] = 16;
  std::copy_n("data", 4, w.begin() + 36);
  put32(w, 40, samples * 2);
  for (uint32_t i = 0; i < samples; ++i) {
    int16_t v = int16_t(12000 * std::sin(2 * M_PI * 440 * i / 22050.0));
    w[44 + i * 2] = uint8_t(v);
    w[45 + i * 2] = uint8_t(uint16_t(v) >> 8);
  }
  return w;
}

// Two beats of one piano note.
std::vector<uint8_t> noteMidi() {
  // At 96 ticks a beat the note sounds for one beat and the track ends a beat later. No tempo is
  // set, so a beat lasts MIDI's default 500 ms and the piece one second.
  const uint8_t track[] = {0x00, 0xC0, 0x00, 0x00, 0x90, 60, 110, 96, 0x80, 60, 64,
                           96,   0xFF, 0x2F, 0x00};
  // The track length is given in its low byte alone (15 here), so the track must stay under 256
  // bytes.
  std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0,   0,   0,   6, 0, 0, 0,
                               1,   0,   96,  'M', 'T', 'r', 'k', 0, 0, 0, uint8_t(sizeof track)};
  file.insert(file.end(), std::begin(track), std::end(track));
  return file;
}

class GameAudioTest : public platform::testing::GameDiskAudioTest {
 protected:
  // Real time, because the tests wait by the clock while the sound plays.
  void SetUp() override { startGameAudio(true); }
};

TEST_F(GameAudioTest, AWavePlayedThroughTheSoundCallsIsHeard) {
  ASSERT_TRUE(DSInit());
  std::string path = (folder_ / "tone.wav").string();
  writeBytes(path, toneWave());
  platform::SoundBuffer* buffer = DSLoadWave(path.c_str());
  ASSERT_NE(buffer, nullptr);
  ASSERT_TRUE(DSPlayWave(buffer, 0, 0, 0));
  // Longer than the 300 ms tone, so it has been mixed before the buffer is released.
  SDL_Delay(450);
  buffer->Release();
  EXPECT_GT(loudestSample(hear()), 4000);
}

TEST_F(GameAudioTest, APieceStartedThroughTheMusicCallsIsHeard) {
  if (!DMInit()) GTEST_SKIP() << "no MIDI player: " << backend_->lastErrorText();
  std::string path = (folder_ / "note.mid").string();
  writeBytes(path, noteMidi());
  ASSERT_TRUE(DMStartMusic(path.c_str(), 0));
  SDL_Delay(900);
  ASSERT_TRUE(DMStopMusic());
  EXPECT_GT(loudestSample(hear()), 1000);
}

}  // namespace
