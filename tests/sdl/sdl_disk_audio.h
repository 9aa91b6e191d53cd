// A fixture for hearing the SDL backend: SDL's disk audio driver writes what the mixer plays to
// a file, which the tests read once the backend is gone.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/music.h"
#include "audio/sound.h"
#include "platform/sdl/sdl_backend.h"
#include "sdl/sdl_test_support.h"

namespace platform::testing {

constexpr int kMixerRate = 44100;  // the mixer's rate, stereo 16-bit

struct StereoFrame {
  int16_t left, right;
};

// The largest magnitude of any sample, either channel.
inline int loudestSample(const std::vector<StereoFrame>& frames) {
  int peak = 0;
  for (const StereoFrame& f : frames)
    peak = std::max({peak, std::abs(int(f.left)), std::abs(int(f.right))});
  return peak;
}

class DiskAudioTest : public ::testing::Test {
 protected:
  // realTime false lets the driver write as fast as it can, for tests that only look at the file.
  void startAudio(bool realTime) {
    folder_ = std::filesystem::temp_directory_path() /
              ("vantorel-audio-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
    output_ = (folder_ / "out.raw").string();
    driver_.emplace("SDL_AUDIODRIVER", "disk");
    file_.emplace("SDL_DISKAUDIOFILE", output_.c_str());
    delay_.emplace("SDL_DISKAUDIODELAY", realTime ? "23" : "0");
    backend_ = makeSdlBackend();
    ASSERT_EQ(backend_->openSound(), kOk) << backend_->lastErrorText();
    int rate = 0, channels = 0;
    Uint16 format = 0;
    ASSERT_EQ(Mix_QuerySpec(&rate, &format, &channels), 1);
    ASSERT_EQ(rate, kMixerRate);
    ASSERT_EQ(format, AUDIO_S16LSB);
    ASSERT_EQ(channels, 2);
  }

  void TearDown() override {
    backend_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // Ends the backend, which closes the output file, and gives all it holds.
  std::vector<StereoFrame> heard() {
    backend_.reset();
    std::vector<StereoFrame> frames(std::filesystem::file_size(output_) / sizeof(StereoFrame));
    FILE* f = std::fopen(output_.c_str(), "rb");
    EXPECT_NE(f, nullptr);
    if (f == nullptr) return {};
    EXPECT_EQ(std::fread(frames.data(), sizeof(StereoFrame), frames.size(), f), frames.size());
    std::fclose(f);
    return frames;
  }

  std::filesystem::path folder_;
  std::string output_;
  std::optional<ScopedEnv> driver_;
  std::optional<ScopedEnv> file_;
  std::optional<ScopedEnv> delay_;
  std::unique_ptr<Backend> backend_;
};

// The game's sound and music calls over the heard backend, their records cleared for each test.
class GameDiskAudioTest : public DiskAudioTest {
 protected:
  void startGameAudio(bool realTime) {
    startAudio(realTime);
    installBackend(backend_.get());
    sound = {};
    music = {};
  }
  void TearDown() override {
    installBackend(nullptr);
    DiskAudioTest::TearDown();
  }
  std::vector<StereoFrame> hear() {
    installBackend(nullptr);
    return heard();
  }
};

}  // namespace platform::testing
