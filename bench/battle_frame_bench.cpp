// One battle frame in the fight phase (stage, both fighters, their shots, sparks, head-up
// display, text, flip) with two computer fighters of the kit exchanging attacks. Each iteration
// is a whole fight; the time of every fight frame is measured between two flips and the median
// and the 99th percentile are reported. Also reports whole fights' unpaced frames per second.
// And the replay viewer's jumps in a 10,000-frame replay, at a range of spacings of its saved
// states. And what a late remote input will cost online: restoring a saved fight and stepping it 8
// frames, with the size of the saved state, and a frame with an 8-frame rollback through the
// rollback itself (its saves and checksums included); and a fight frame with and without its
// recording into a replay; and the checksum alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "battle/fight.h"
#include "kit_data_folder.h"
#include "netplay/wire_sim.h"
#include "platform/headless/headless_backend.h"
#include "platform/paths.h"
#include "replay/replay_play.h"
#include "replay/replay_record.h"
#include "replay/replay_scrub.h"
#include "shell/frame_pacing.h"
#include "shell/game_screens.h"
#include "shell/program.h"
#include "shell/random.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

fs::path dataFolder() { return kitDataFolder("vantorel-bench-data"); }

// The game started on the headless backend in the kit's data folder, for as long as it lives.
struct HeadlessGame {
  const fs::path previous = fs::current_path();
  platform::HeadlessBackend backend;
  bool started = false;
  HeadlessGame() {
    fs::current_path(dataFolder());
    platform::installBackend(&backend);
    seedFromClock = false;
    started = StartUp();
  }
  ~HeadlessGame() {
    if (started) ShutDown();
    platform::installBackend(nullptr);
    fs::current_path(previous);
  }
};

void fightFrames(benchmark::State& state, int32_t first, int32_t second) {
  HeadlessGame game;
  if (!game.started) {
    state.SkipWithError("start-up failed");
    return;
  }
  platform::HeadlessBackend& backend = game.backend;
  std::vector<double> frameUs;
  int64_t frames = 0;
  double seconds = 0;
  Clock::time_point last;
  backend.onPresent = [&](const platform::Frame&) {
    Clock::time_point now = Clock::now();
    if (fights.inView != nullptr && fights.inView->phase == BattlePhase::Fight &&
        fights.inView->phase_frames > 1)
      frameUs.push_back(std::chrono::duration<double, std::micro>(now - last).count());
    last = now;
  };
  uint32_t seed = 1;
  for (auto _ : state) {
    SeedGameRandom(seed++);
    const int32_t before = backend.framesPresented();
    Clock::time_point start = Clock::now();
    benchmark::DoNotOptimize(RunBattle(first, second, 0, fights));
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    frames += backend.framesPresented() - before;
  }
  backend.onPresent = nullptr;
  if (frameUs.empty()) return;
  std::sort(frameUs.begin(), frameUs.end());
  state.counters["fight_frames"] = double(frameUs.size());
  state.counters["median_us"] = frameUs[frameUs.size() / 2];
  state.counters["p99_us"] = frameUs[frameUs.size() * 99 / 100];
  state.counters["unpaced_fps"] = seconds > 0 ? double(frames) / seconds : 0;
}

void BM_BattleFrame(benchmark::State& state) {
  fightFrames(state, int32_t(state.range(0)), int32_t(state.range(1)));
}

// The pair the benchmark names, fought 300 frames in by the computer on both sides; false after
// skipping the benchmark with the reason.
// humans: who steers the fight from then on (the computer fights the first 300 frames anyway).
bool fightUnderWay(benchmark::State& state, const HeadlessGame& game, Fight& fight,
                   int32_t humans = 0) {
  if (!game.started) {
    state.SkipWithError("start-up failed");
    return false;
  }
  if (!fight.Start(int32_t(state.range(0)), int32_t(state.range(1)), 1, humans)) {
    state.SkipWithError("the fight did not load");
    return false;
  }
  constexpr StepRules kComputers = {true, true, true, 1, 0, 0};
  for (int i = 0; i < 300; ++i) fight.Step(kComputers, {IdleInput(), IdleInput()});
  return true;
}

// Restores a fight saved 300 frames in and steps it 8 frames, as rollback does for a late input.
// Frames: 8 is a rollback's re-run; 9 is a frame with an 8-frame rollback (the re-run, then the
// frame itself), to hold against the 14 ms frame.
template <int Frames>
void BM_RestoreAndStep(benchmark::State& state) {
  HeadlessGame game;
  Fight fight;
  if (!fightUnderWay(state, game, fight)) return;
  const BattleState saved = fight.state;
  for (auto _ : state) {
    fight.state = saved;
    for (int i = 0; i < Frames; ++i) fight.Step();
    benchmark::DoNotOptimize(fight.state.frame);
  }
  state.counters["snapshot_bytes"] = double(sizeof(BattleState));
}

// A frame with an 8-frame rollback through Rollback, as online play runs it: the peer's input
// of the frame 8 frames back arrives and differs from the prediction (the peer walks one way
// and the other, every frame), so Advance restores that frame's state and runs 8 frames again,
// then the new frame, saving each state and taking the checksums it keeps.
void BM_RollbackFrame8(benchmark::State& state) {
  HeadlessGame game;
  Fight fight;
  if (!fightUnderWay(state, game, fight, 3)) return;
  Rollback rollback(fight.state, 0, 0, [&](BattleState& s, const FrameInput& in, FrameEvents& ev) {
    return fight.StepState(s, in, ev);
  });
  SideInput ways[2] = {IdleInput(), IdleInput()};
  ways[0].keys = uint16_t(1u << kBindLeft);
  ways[1].keys = uint16_t(1u << kBindRight);
  FrameEvents events;
  for (int32_t i = 0; i < 8; ++i) {  // 8 frames ahead of the peer, within the window
    rollback.AddLocalInput(IdleInput());
    rollback.Advance(events);
  }
  for (auto _ : state) {
    rollback.AddLocalInput(IdleInput());
    const uint32_t late = rollback.remoteFrames();
    rollback.AddRemoteInput(late, ways[late % 2]);
    if (!rollback.Advance(events)) {
      state.SkipWithError("the rollback stopped");
      return;
    }
  }
  state.counters["rollbacks_per_frame"] =
      double(rollback.rollbacks()) / double(std::max<int64_t>(1, int64_t(state.iterations())));
  state.counters["deepest"] = double(rollback.deepest());
}

// The checksum of a fight's state 300 frames in: what a replay's check and an online
// checkpoint cost.
void BM_BattleChecksum(benchmark::State& state) {
  HeadlessGame game;
  Fight fight;
  if (!fightUnderWay(state, game, fight)) return;
  for (auto _ : state) benchmark::DoNotOptimize(BattleChecksum(fight.state));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(sizeof(BattleState)));
}

// One fight frame (the step by the computer on both sides and the drawing) with its recording
// into a replay (range 1) or without (range 0).
void BM_FightFrameRecorded(benchmark::State& state) {
  HeadlessGame game;
  Fight fight;
  if (!fightUnderWay(state, game, fight)) return;
  const bool recording = state.range(2) != 0;
  BattleState saved;
  std::memcpy(static_cast<void*>(&saved), &fight.state, sizeof saved);
  ReplayRecorder recorder;
  recorder.Begin(int32_t(state.range(0)), int32_t(state.range(1)), 0, fight.state.random,
                 platform::openedFileCount());
  const FrameInput input = {IdleInput(), IdleInput()};
  int64_t recorded = 0;
  for (auto _ : state) {
    if (!fight.Step()) std::memcpy(static_cast<void*>(&fight.state), &saved, sizeof saved);
    benchmark::DoNotOptimize(fight.Draw());
    if (recording) {
      recorder.Frame(input, fight.state);
      if (++recorded == int64_t(kReplayMaxFrames) - 1) {  // a new battle before the cap
        state.PauseTiming();
        std::string error;
        recorder.Finish(error);
        recorder.Begin(0, 0, 0, fight.state.random, platform::openedFileCount());
        recorded = 0;
        state.ResumeTiming();
      }
    }
  }
  std::string error;
  recorder.Finish(error);
  state.SetLabel(recording ? "recorded" : "not recorded");
}

// Draws one frame of a fight 300 frames in, again and again: the drawing apart from the step.
void BM_DrawFrame(benchmark::State& state) {
  HeadlessGame game;
  Fight fight;
  if (!fightUnderWay(state, game, fight)) return;
  for (auto _ : state) benchmark::DoNotOptimize(fight.Draw());
}

// A whole scripted battle between two rollback machines over a network of 150 ms round trip
// and 5 % loss: how many frames were rolled back and run again, the deepest rollback, and the
// frames the machines waited for each other.
// The replay viewer's jump to a moment of a 10,000-frame replay (the pair the benchmark names,
// the computer on both sides, run as training runs so it never ends, their life topped up), the states saved every
// range(2) frames: a jump to each of a spread of moments in a shuffled order, forwards and
// backwards, after one pass has saved every state; the longest jump, the saves' memory, and the
// first jump to the end of a replay just opened (every frame stepped once, the saves made).
void BM_ReplayJump(benchmark::State& state) {
  constexpr uint32_t kFrames = 10'000;
  HeadlessGame game;
  Fight fight;
  if (!game.started || !fight.Start(int32_t(state.range(0)), int32_t(state.range(1)), 1, 0)) {
    state.SkipWithError("the fight did not load");
    return;
  }
  // A fight that never ends by itself, as training's, so the replay runs its whole length; a
  // fighter low on life is topped up after the frame, as training does, so both fight on.
  fight.Retake(FightKind::Training, 0, false);
  const BattleState start = fight.state;
  const std::vector<FrameInput> inputs(kFrames, {IdleInput(), IdleInput()});
  const uint32_t every = uint32_t(state.range(2));
  auto topUp = [&fight](uint32_t, const BattleState&) {
    for (Warrior& w : fight.state.warriors)
      if (w.status.life < 100) w.status.life = 300;
    return true;
  };
  double firstMs = 0;
  {
    ReplayScrubber opened(fight, inputs, every);
    opened.onStep = topUp;
    const Clock::time_point t = Clock::now();
    opened.Seek(kFrames);
    firstMs = std::chrono::duration<double, std::milli>(Clock::now() - t).count();
  }
  fight.state = start;
  ReplayScrubber scrub(fight, inputs, every);
  scrub.onStep = topUp;
  if (!scrub.Seek(kFrames)) {
    state.SkipWithError("the fight ended early");
    return;
  }
  // The fighters still fight at the end: no frame of the replay is a fallen fighter's.
  state.counters["both_standing"] =
      fight.state.warriors[0].status.alive != 0 && fight.state.warriors[1].status.alive != 0;
  Random order = SeededRandom(3);
  double longestMs = 0;
  for (auto _ : state) {
    const uint32_t target = order.next() % (kFrames + 1);
    const Clock::time_point t = Clock::now();
    scrub.Seek(target);
    longestMs = std::max(longestMs,
                         std::chrono::duration<double, std::milli>(Clock::now() - t).count());
    benchmark::DoNotOptimize(fight.state.frame);
  }
  state.counters["longest_ms"] = longestMs;
  state.counters["first_to_end_ms"] = firstMs;
  state.counters["saves"] = double(scrub.saves());
  state.counters["saves_kb"] = double(scrub.saves() * sizeof(BattleState)) / 1024;
}

void BM_BattleOverLossyNetwork(benchmark::State& state) {
  HeadlessGame game;
  Fight fight;
  if (!game.started || !fight.Start(2, 5, 9, 3)) {
    state.SkipWithError("the fight did not load");
    return;
  }
  auto step = [&](BattleState& s, const FrameInput& in, FrameEvents& ev) {
    return fight.StepState(s, in, ev);
  };
  auto keys = [](int32_t side, uint32_t n) {
    Random r = SeededRandom(n / 7 * 2 + uint32_t(side) + 1);
    SideInput in = IdleInput();
    in.keys = uint16_t(r.next() % 64);
    return in;
  };
  WireRun run;
  for (auto _ : state) {
    run = PlayOverWire(fight.state, step, kDefaultInputDelay,
                       {uint32_t(state.range(0)), uint32_t(state.range(1)), 7}, keys, 20000);
  }
  const Rollback& a = *run.peers[0];
  state.counters["frames"] = double(a.frame());
  state.counters["rolled_back_share"] =
      a.frame() ? double(a.resimulated()) / double(a.frame()) : 0.0;
  state.counters["rollbacks"] = double(a.rollbacks());
  state.counters["deepest"] = double(std::max(a.deepest(), run.peers[1]->deepest()));
  state.counters["waited"] = double(a.waited() + run.peers[1]->waited());
}

}  // namespace

BENCHMARK(BM_BattleOverLossyNetwork)->Args({150, 5})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReplayJump)
    ->ArgsProduct({{2}, {5}, {60, 150, 300, 600, 1200}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawFrame)->Args({0, 4})->Args({2, 5})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RestoreAndStep<8>)
    ->Name("BM_RestoreAndStep8")
    ->Args({0, 4})
    ->Args({2, 5})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RestoreAndStep<9>)
    ->Name("BM_FrameWithRollback8")
    ->Args({0, 4})
    ->Args({2, 5})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_BattleChecksum)->Args({2, 5})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RollbackFrame8)->Args({0, 4})->Args({2, 5})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FightFrameRecorded)
    ->Args({0, 4, 0})
    ->Args({0, 4, 1})
    ->Args({2, 5, 0})
    ->Args({2, 5, 1})
    ->Unit(benchmark::kMicrosecond);

// The two race 1 fighters with forms, shots and specials; and a plain pair.
BENCHMARK(BM_BattleFrame)->Args({0, 4})->Args({2, 5})->Iterations(4)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
