// Moving through a replay and taking it over: a jump gives the state playing there gives, with
// no stale sound left; the viewer's keys land where they say; a take-over starts from the frame
// shown and gives it back.
#include <filesystem>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "battle/fight.h"
#include "battle/training.h"
#include "fighter/fighter_content.h"
#include "input/keyboard.h"
#include "replay/replay_play.h"
#include "replay/replay_record.h"
#include "replay/replay_scrub.h"
#include "shell/game_screens.h"
#include "shell/random.h"
#include "support/kit_data.h"

namespace {

constexpr uint8_t kPause = 0x19, kLeft = 0xCB, kRight = 0xCD, kPageUp = 0xC9, kPageDown = 0xD1,
                  kHome = 0xC7, kEnd = 0xCF, kOne = 0x02, kTwo = 0x03;
constexpr uint32_t kSecond = 71;  // frames in a second of 14 ms frames, rounded

// Every fighter sound buffer the backend says is playing.
int32_t fighterSoundsPlaying(platform::HeadlessBackend& backend, const BattleState& s) {
  int32_t playing = 0;
  for (const Warrior& w : s.warriors)
    for (const LoadedForm& form : w.content->forms)
      for (platform::SoundBuffer* b : form.sound_buffers)
        if (b != nullptr && backend.soundPlaying(b->handle())) ++playing;
  return playing;
}

}  // namespace

class ReplayScrubTest : public KitGameTest {
 protected:
  void SetUp() override {
    KitGameTest::SetUp();
    if (IsSkipped()) return;
    SeedGameRandom(7);
    replaySettings = {ReplaySettings::Target::File, "fight.vrp"};
    RunBattle(2, 5, 0, fights);
    replaySettings = {};
    std::string error;
    ASSERT_TRUE(LoadReplay("fight.vrp", replay, error)) << error;
    inputs = replay.Inputs();
    ASSERT_GT(inputs.size(), 1500u);
    // The checksum of every frame, played straight through.
    Fight fight;
    ASSERT_TRUE(StartRecordedFight(replay.header, fights, fight, error)) << error;
    crcs.push_back(BattleChecksum(fight.state));
    for (const FrameInput& in : inputs) {
      FrameEvents events;
      fight.Step(in, events);
      crcs.push_back(BattleChecksum(fight.state));
    }
  }
  void TearDown() override {
    ForgetFights();
    KitGameTest::TearDown();
  }

  struct Shown {
    int32_t frame;
    uint32_t crc;
  };
  // The viewer run on the replay with script(present, tick) called at each present, until it
  // leaves; what each present showed.
  std::vector<Shown> watch(const std::function<void(int32_t, uint32_t)>& script) {
    std::vector<Shown> shown;
    backend.onPresent = [&](const platform::Frame&) {
      const BattleState& v = *fights.inView;
      shown.push_back({v.frame, BattleChecksum(v)});
      script(int32_t(shown.size()) - 1, backend.tickCount());
    };
    ReplayOutcome out;
    std::string error;
    EXPECT_TRUE(RunReplay(replay, {true, true}, fights, out, error)) << error;
    EXPECT_TRUE(out.left);
    backend.onPresent = nullptr;
    backend.advance(100);  // Escape let go: it would stop a loading
    return shown;
  }
  // The fight played straight to frame, then run as the take-over runs it.
  void takenOverAt(Fight& fight, uint32_t frame) {
    std::string error;
    ASSERT_TRUE(StartRecordedFight(replay.header, fights, fight, error)) << error;
    FrameEvents events;
    for (uint32_t f = 0; f < frame; ++f) fight.Step(inputs[f], events);
    ASSERT_EQ(BattleChecksum(fight.state), crcs[frame]);
    fight.Retake(FightKind::Training, 3, false);
  }

  Replay replay;
  std::vector<FrameInput> inputs;
  std::vector<uint32_t> crcs;  // after each frame, the start's first
};

// Forward, back, onto a saved state, just past one, the ends, and a frame stepped after each
// jump: the same state as playing straight there, whatever the saves' spacing.
TEST_F(ReplayScrubTest, AJumpGivesTheStatePlayingThereGives) {
  const uint32_t end = uint32_t(inputs.size());
  for (const uint32_t every : {kScrubSaveEvery, 1u, 7u, 0u}) {
    Fight fight;
    std::string error;
    ASSERT_TRUE(StartRecordedFight(replay.header, fights, fight, error)) << error;
    ReplayScrubber scrub(fight, inputs, every);
    const uint32_t targets[] = {0,           end,         301,     300,     299, end / 2,
                                40,          2 * 300 + 1, end - 1, 0,       end, 1,
                                end / 2 + 3, end / 2,     end + 5, 1000000, 902};
    for (const uint32_t target : targets) {
      const uint32_t want = std::min(target, end);
      ASSERT_TRUE(scrub.Seek(target)) << "every " << every << ", to " << target;
      ASSERT_EQ(scrub.frame(), want);
      ASSERT_EQ(BattleChecksum(fight.state), crcs[want]) << "every " << every << ", at " << want;
      FrameEvents events;
      const bool more = scrub.Step(events);
      EXPECT_EQ(more, want + 1 < end) << "every " << every << ", after " << want;
      const uint32_t next = std::min(want + 1, end);
      ASSERT_EQ(BattleChecksum(fight.state), crcs[next]) << "every " << every << ", at " << next;
    }
    if (every != 0) {
      EXPECT_EQ(scrub.saves(), size_t(end / scrub.every() + 1)) << "every " << every;
    }
  }
}

// A jump leaves none of the sounds that were playing, and the fighters' own count of their
// sounds is the one playing straight there gives: the next frames cue the same sounds.
TEST_F(ReplayScrubTest, AJumpStopsTheSoundsAndKeepsTheFightersCountOfThem) {
  Fight played, jumped;
  std::string error;
  ASSERT_TRUE(StartRecordedFight(replay.header, fights, played, error)) << error;
  ASSERT_TRUE(StartRecordedFight(replay.header, fights, jumped, error)) << error;
  ReplayScrubber scrub(jumped, inputs);
  // Forward with the sounds played until one is playing well into the fight.
  uint32_t from = 0;
  FrameEvents events;
  while (scrub.Step(events)) {
    PlayFrameEvents(events, jumped.state);
    backend.advance(14);
    if (scrub.frame() > 600 && fighterSoundsPlaying(backend, jumped.state) > 0) {
      from = scrub.frame();
      break;
    }
  }
  ASSERT_NE(from, 0u) << "no sound played";

  const uint32_t to = from / 3;
  ASSERT_TRUE(scrub.Seek(to));
  EXPECT_EQ(fighterSoundsPlaying(backend, jumped.state), 0);
  for (uint32_t f = 0; f < to; ++f) played.Step(inputs[f], events);
  for (int32_t side = 0; side < 2; ++side)
    for (int32_t i = 0; i < kSoundBuffers; ++i)
      ASSERT_EQ(jumped.state.warriors[side].sound_left[i], played.state.warriors[side].sound_left[i])
          << "side " << side << ", sound " << i;
  for (uint32_t f = to; f < to + 300 && f < inputs.size(); ++f) {
    FrameEvents a, b;
    played.Step(inputs[f], a);
    scrub.Step(b);
    ASSERT_EQ(a.sound_count, b.sound_count) << "frame " << f;
    for (int32_t i = 0; i < a.sound_count; ++i) {
      EXPECT_EQ(a.sounds[i].kind, b.sounds[i].kind) << "frame " << f;
      EXPECT_EQ(a.sounds[i].number, b.sounds[i].number) << "frame " << f;
    }
  }
}

// The viewer's keys as a player presses them, paused: End, a frame back, ten seconds back, Home,
// ten seconds on, a frame on; then 1 takes the left fighter over from the frame shown, and the
// training menu's Escape gives the viewer back at that frame, paused.
TEST_F(ReplayScrubTest, TheViewersKeysAndATakeOverLandWhereTheySay) {
  const uint32_t end = uint32_t(inputs.size());
  int32_t backAt = -1;
  uint32_t menuFrom = 0;
  const uint8_t keys[] = {kPause, kEnd, kLeft, kPageUp, kHome, kPageDown, kRight};
  const std::vector<Shown> shown = watch([&](int32_t n, uint32_t t) {
    if (n % 10 == 0 && n / 10 < int32_t(std::size(keys))) backend.holdKey(keys[n / 10], t, t + 20);
    if (n == 80) backend.holdKey(kOne, t, t + 20);
    if (n == 120) {
      backend.holdKey(DIK_ESCAPE, t, t + 30);       // the training menu
      backend.holdKey(DIK_ESCAPE, t + 60, t + 80);  // and its Escape
      menuFrom = t;
    }
    if (backAt < 0 && menuFrom != 0 && t > menuFrom + 80) backAt = n;
    if (backAt >= 0 && n == backAt + 10) backend.holdKey(DIK_ESCAPE, t, t + 20);
  });
  ASSERT_GT(backAt, 0);
  ASSERT_LT(size_t(backAt + 5), shown.size());

  // Each key's frame, shown in the presents after it.
  const uint32_t paused = uint32_t(shown[5].frame);
  ASSERT_LT(paused, 20u);
  const uint32_t want[] = {paused, end, end - 1, end - 1 - 10 * kSecond, 0, 10 * kSecond,
                           10 * kSecond + 1};
  for (size_t k = 0; k < std::size(want); ++k) {
    const Shown& s = shown[10 * k + 5];
    EXPECT_EQ(uint32_t(s.frame), want[k]) << "after key " << k;
    EXPECT_EQ(s.crc, crcs[want[k]]) << "after key " << k;
  }

  // The take-over's first frame is one training frame on from the frame shown: the player's side
  // idle, the computer's on as before.
  const uint32_t at = 10 * kSecond + 1;
  Fight expected;
  takenOverAt(expected, at);
  StepRules rules = expected.Rules();
  rules.human1 = 1;
  rules.human2 = 0;
  FrameEvents events;
  expected.Step({IdleInput(), IdleInput()}, events, rules);
  EXPECT_EQ(shown[81].crc, BattleChecksum(expected.state));
  EXPECT_NE(shown[81 + 30].crc, crcs[at + 30]) << "the player stands; no replay";

  // Back in the viewer at the frame taken over, paused there until it leaves.
  for (int32_t n = backAt + 1; n < backAt + 10; ++n) {
    EXPECT_EQ(uint32_t(shown[size_t(n)].frame), at) << "present " << n;
    EXPECT_EQ(shown[size_t(n)].crc, crcs[at]) << "present " << n;
  }
  // The replay file is as it was.
  Replay again;
  std::string error;
  ASSERT_TRUE(LoadReplay("fight.vrp", again, error)) << error;
  EXPECT_EQ(EncodeReplay(again), EncodeReplay(replay));
}

// Either fighter taken over walks on player one's Right key, held from the take-over key on;
// the other side is the computer's, as in the replay. Frame after frame the fight is the one
// training runs from the moment on those inputs.
TEST_F(ReplayScrubTest, ATakeOverSteersTheChosenSideOnPlayerOnesKeys) {
  constexpr uint8_t kRightBinding = 0x20;  // D in player1.key
  for (const auto& [key, side] : {std::pair{kOne, 0}, std::pair{kTwo, 1}}) {
    int32_t menuAt = -1;
    const std::vector<Shown> shown = watch([&](int32_t n, uint32_t t) {
      if (n == 0) backend.holdKey(kPause, t, t + 20);
      if (n == 4) backend.holdKey(kPageDown, t, t + 20);  // well into the fight
      if (n == 10) backend.holdKey(key, t, t + 20), backend.holdKey(kRightBinding, t, t + 100000);
      if (n == 70) {
        menuAt = n;
        backend.releaseKey(kRightBinding, t);
        backend.holdKey(DIK_ESCAPE, t, t + 30);
        backend.holdKey(DIK_ESCAPE, t + 60, t + 80);
        backend.holdKey(DIK_ESCAPE, t + 200, t + 220);
      }
    });
    ASSERT_GT(menuAt, 0);
    const uint32_t at = uint32_t(shown[8].frame);
    ASSERT_GT(at, 10 * kSecond);
    Fight expected;
    takenOverAt(expected, at);
    int32_t steered = 0;
    for (int32_t n = 11; n <= 60; ++n) {
      StepRules rules = expected.Rules();
      (side == 0 ? rules.human1 : rules.human2) = 1;
      (side == 0 ? rules.human2 : rules.human1) = 0;
      FrameInput in = {IdleInput(), IdleInput()};
      if (rules.enabled) in.sides[side].keys = uint16_t(1u << kBindRight), ++steered;
      FrameEvents events;
      expected.Step(in, events, rules);
      ASSERT_EQ(shown[size_t(n)].crc, BattleChecksum(expected.state))
          << "side " << side << ", frame " << n - 10 << " of the take-over";
    }
    EXPECT_EQ(steered, 50) << "side " << side << ": the take-over began out of the fight";
  }
}

// The time shown: minutes and seconds of 14 ms frames, the seconds rounded down.
TEST(ReplayClock, ShowsMinutesAndSecondsOfTheFramesShown) {
  const std::pair<uint32_t, const char*> cases[] = {
      {0, "0:00"},    {71, "0:00"},     {72, "0:01"},          {4285, "0:59"},
      {4286, "1:00"}, {42857, "9:59"},  {kReplayMaxFrames, "2333:20"}};
  for (const auto& [frames, shown] : cases) EXPECT_EQ(ReplayClock(frames), shown) << frames;
  EXPECT_EQ(ReplayTimeLine("PAUSED", 4286, 42857), "PAUSED  1:00 / 9:59");
}
