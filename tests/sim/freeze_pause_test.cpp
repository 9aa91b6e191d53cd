// A pause in the middle of a freezing move: the fight, its freeze and its sound go on after the
// pause exactly as they would have without it.
#include <ostream>
#include <string>
#include <vector>

#include "battle/battle_state.h"
#include "platform/sound_buffer.h"
#include "shell/game_screens.h"
#include "sim/sim_run_fixture.h"

namespace {

constexpr uint8_t kPauseKey = 0xC5;
// The pause starts once a freezing move has this many frames of sound left.
constexpr int32_t kFramesLeftAtPause = 12;

// The freezing fighter's sound, frame by frame from the frame the pause comes in.
struct FreezeFrame {
  int32_t frame;
  int32_t freezing;
  int32_t framesLeft;  // the fight's count of the sound's frames
  bool playing;        // the sound device's
  uint32_t positionMs;
  bool operator==(const FreezeFrame&) const = default;
};

void PrintTo(const FreezeFrame& f, std::ostream* out) {
  *out << "{frame " << f.frame << (f.freezing ? " freezing" : "") << ", " << f.framesLeft
       << " frames left, " << (f.playing ? "playing at " : "silent at ") << f.positionMs << " ms}";
}

struct FreezeRun {
  std::vector<FreezeFrame> frames;
  std::vector<uint32_t> ticks;
};

}  // namespace

class FreezePauseTest : public SimRunTest {
 protected:
  // Korrin against Taldo, both played by the computer, until the first freeze with a long
  // enough sound has ended; with pauseMs, Pause is pressed in its frame and again pauseMs later.
  FreezeRun play(const char* trace, uint32_t pauseMs) {
    sim::Options o;
    std::string error;
    EXPECT_TRUE(sim::ParseArguments(
        {"--seed", "1", "--max-frames", "6000", "--trace", trace, "--battle", "0", "2", "0"}, o,
        error))
        << error;
    FreezeRun run;
    int32_t side = -1, number = -1;
    o.afterFrame = [&](platform::HeadlessBackend& b, int32_t n) {
      const BattleState* fight = fights.inView;
      if (fight == nullptr) return;
      if (side < 0) {
        for (int32_t s = 0; s < 2 && side < 0; ++s) {
          const Warrior& w = fight->warriors[s];
          for (int32_t k = 0; k < kSoundBuffers && side < 0; ++k) {
            if (w.status.freeze_opponent && w.sound_left[k] == kFramesLeftAtPause &&
                w.Sound_Buffer(k) != nullptr) {
              side = s;
              number = k;
            }
          }
        }
        if (side < 0) return;
        if (pauseMs > 0) {
          const uint32_t now = b.tickCount();
          b.holdKey(kPauseKey, now, now + 30);
          b.holdKey(kPauseKey, now + pauseMs, now + pauseMs + 30);
        }
      }
      const Warrior& w = fight->warriors[side];
      const uint32_t handle = w.Sound_Buffer(number)->handle();
      run.frames.push_back({n, w.status.freeze_opponent, w.sound_left[number],
                            b.soundPlaying(handle), b.soundPositionMs(handle)});
      run.ticks.push_back(b.tickCount());
      if (!w.status.freeze_opponent) b.postQuit(0, b.tickCount());
    };
    sim::Outcome outcome;
    EXPECT_TRUE(sim::Run(o, outcome, error)) << error;
    platform::installBackend(&backend);
    return run;
  }
};

TEST_F(FreezePauseTest, AFreezeEndsWithItsSoundAfterAPause) {
  constexpr uint32_t kPauseMs = 3000;
  const FreezeRun plain = play("plain.jsonl", 0);
  const FreezeRun paused = play("paused.jsonl", kPauseMs);
  ASSERT_GE(plain.frames.size(), size_t(kFramesLeftAtPause));
  ASSERT_EQ(paused.frames.size(), plain.frames.size());
  // The pause came in the freeze, with its sound playing, and held the fight the whole time.
  EXPECT_TRUE(paused.frames[0].freezing && paused.frames[0].playing);
  EXPECT_GE(paused.ticks[1] - paused.ticks[0], kPauseMs);
  // Frame by frame the freeze and the device's sound go on as without the pause: the sound
  // resumes where it was held, plays its remaining length and ends with the freeze's count.
  EXPECT_EQ(paused.frames, plain.frames);
  // Every frame after the pause took its own time only.
  for (size_t i = 2; i < paused.ticks.size(); ++i)
    EXPECT_EQ(paused.ticks[i] - paused.ticks[i - 1], plain.ticks[i] - plain.ticks[i - 1]) << i;
  const FreezeFrame& silent = plain.frames.back();
  EXPECT_EQ(silent.framesLeft, 0);
  EXPECT_FALSE(silent.playing);
  EXPECT_EQ(testenv::readAll("paused.jsonl"), testenv::readAll("plain.jsonl"));
}
