// Waiting times a player sees, on the kit's data over the headless backend:
// - from the program's start (window, devices, roster, surfaces, key files) to the first
//   frame of the title screen (its font, picture and music loaded);
// - a battle's start: both fighters with every form's pictures, animations, attacks and
//   sounds, the stage, the head-up display, the effects and the music, up to the first frame.
// Each iteration is timed from its start to the first presented frame only.
// And a battle of the battle survey: vantorel-sim fighting two computer fighters to the end as
// the survey runs it (no picture asked for), beside the same battle with its pictures made.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "kit_data_folder.h"
#include "platform/headless/headless_backend.h"
#include "shell/game_screens.h"
#include "shell/program.h"
#include "shell/random.h"
#include "sim.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

fs::path dataFolder() { return kitDataFolder("vantorel-bench-start-data"); }

void BM_StartUpToTitleFrame(benchmark::State& state) {
  for (auto _ : state) {
    sim::Options o;
    o.data = dataFolder().string();
    o.mode = sim::Mode::Program;
    Clock::time_point start;
    double seconds = -1;
    o.afterFrame = [&](platform::HeadlessBackend& b, int32_t frame) {
      if (frame != 1) return;
      seconds = std::chrono::duration<double>(Clock::now() - start).count();
      b.postQuit(0, b.tickCount());
    };
    sim::Outcome outcome;
    std::string error;
    start = Clock::now();
    if (!sim::Run(o, outcome, error) || seconds < 0 || currentScreen == nullptr) {
      state.SkipWithError("the title screen did not show");
      return;
    }
    state.SetIterationTime(seconds);
  }
}

void BM_BattleStart(benchmark::State& state) {
  const fs::path previous = fs::current_path();
  fs::current_path(dataFolder());
  seedFromClock = false;
  for (auto _ : state) {
    platform::HeadlessBackend backend;
    platform::installBackend(&backend);
    if (!StartUp()) {
      state.SkipWithError("start-up failed");
      break;
    }
    ForgetFights();
    Clock::time_point start;
    double seconds = -1;
    backend.onPresent = [&](const platform::Frame&) {
      if (seconds >= 0) return;
      seconds = std::chrono::duration<double>(Clock::now() - start).count();
      backend.postQuit(0, backend.tickCount());
    };
    SeedGameRandom(1);
    start = Clock::now();
    RunBattle(int32_t(state.range(0)), int32_t(state.range(1)), 0, fights);
    backend.onPresent = nullptr;
    ShutDown();
    platform::installBackend(nullptr);
    if (seconds < 0) {
      state.SkipWithError("the battle showed no frame");
      break;
    }
    state.SetIterationTime(seconds);
  }
  fs::current_path(previous);
}

// range(0): 0 as the survey runs it, 1 with every frame's picture made (a caller reading frames).
void BM_SurveyBattle(benchmark::State& state) {
  const std::string data = dataFolder().string();
  int64_t frames = 0;
  double seconds = 0;
  uint32_t seed = 1;
  for (auto _ : state) {
    sim::Options o;
    o.data = data;
    o.mode = sim::Mode::Battle;
    o.seed = seed++;
    o.character1 = 2;
    o.character2 = 5;
    if (state.range(0) == 1) o.afterFrame = [](platform::HeadlessBackend&, int32_t) {};
    sim::Outcome outcome;
    std::string error;
    const Clock::time_point start = Clock::now();
    if (!sim::Run(o, outcome, error) || outcome.frames == 0) {
      state.SkipWithError("the battle did not run");
      return;
    }
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    frames += outcome.frames;
  }
  if (frames > 0) state.counters["us_per_frame"] = seconds * 1e6 / double(frames);
}

}  // namespace

BENCHMARK(BM_SurveyBattle)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUpToTitleFrame)->UseManualTime()->Unit(benchmark::kMillisecond);
// Korrin (two forms above his base) against Zerath (two as well), and two fighters without forms.
BENCHMARK(BM_BattleStart)->Args({0, 8})->Args({1, 2})->UseManualTime()->Unit(
    benchmark::kMillisecond);

BENCHMARK_MAIN();
