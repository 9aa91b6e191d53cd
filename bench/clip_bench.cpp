// Making a clip of a kit battle with vantorel-sim --video: the battle run again, its pictures
// scaled and encoded, its sound mixed (music through FluidSynth) and encoded, the file written.
// Each iteration is one whole clip; x_real_time is how many times faster than the battle plays.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "kit_data_folder.h"
#include "shell/frame_pacing.h"
#include "sim.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// A battle between two computer fighters to its end, recorded once.
const fs::path& replayFile(int32_t& frames) {
  static int32_t recorded = 0;
  static const fs::path file = [] {
    const fs::path f = kitDataFolder("vantorel-bench-clip-data") / "bench.vrp";
    sim::Options o;
    o.data = kitDataFolder("vantorel-bench-clip-data").string();
    o.mode = sim::Mode::Battle;
    o.character1 = 2;
    o.character2 = 5;
    o.seed = 3;
    o.record = f.string();
    sim::Outcome outcome;
    std::string error;
    if (!sim::Run(o, outcome, error)) std::abort();
    recorded = outcome.frames;
    return f;
  }();
  frames = recorded;
  return file;
}

void BM_Clip(benchmark::State& state, const char* extension) {
  int32_t frames = 0;
  const fs::path replay = replayFile(frames);
  const fs::path out = replay.parent_path() / (std::string("bench-clip") + extension);
  for (auto _ : state) {
    sim::Options o;
    o.data = replay.parent_path().string();
    o.mode = sim::Mode::Replay;
    o.replay = replay.string();
    o.video = out.string();
    o.videoScale = int32_t(state.range(0));
    sim::Outcome outcome;
    std::string error;
    const Clock::time_point start = Clock::now();
    if (!sim::Run(o, outcome, error) || outcome.status != 0) {
      state.SkipWithError(("the clip was not made: " + error + outcome.summary).c_str());
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  const double seconds = double(frames) * kFrameMs / 1000.0;
  state.counters["frames"] = frames;
  state.counters["fps"] = benchmark::Counter(double(frames) * double(state.iterations()),
                                             benchmark::Counter::kIsRate);
  state.counters["x_real_time"] = benchmark::Counter(seconds * double(state.iterations()),
                                                     benchmark::Counter::kIsRate);
  state.counters["MB"] = double(fs::file_size(out)) / 1e6;
}

BENCHMARK_CAPTURE(BM_Clip, webm, ".webm")->Arg(1)->Arg(2)->Arg(4)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_Clip, mp4, ".mp4")->Arg(1)->Arg(2)->Arg(4)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
