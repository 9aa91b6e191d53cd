// An online battle paced as the window paces it (a frame each 14 ms of wall time on each end),
// both ends in this process over the real link on 127.0.0.1 with the simulated network's
// one-way delay and loss on each end: frames a second each end's battle steps, the longest
// a frame stays on show, and the frames waited for time sync and at the end of the prediction
// window. One iteration is ten seconds of battle; the third argument starts the joiner's battle
// that many milliseconds after the host's, as the picks' crossing of the network does.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "kit_data_folder.h"
#include "netplay/paced_pair.h"
#include "platform/headless/headless_backend.h"
#include "shell/program.h"
#include "shell/random.h"

namespace {

void BM_PacedOnline(benchmark::State& state) {
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(kitDataFolder("vantorel-paced-bench-data"));
  platform::HeadlessBackend backend;
  platform::installBackend(&backend);
  seedFromClock = false;
  if (!StartUp()) {
    state.SkipWithError("the game did not start");
    return;
  }
  NetConditions network;
  network.delayMs = uint32_t(state.range(0));
  network.lossPercent = uint32_t(state.range(1));
  PacedRun run;
  static int salt = 0;
  for (auto _ : state) {
    run = PlayPacedPair(uint16_t(30000 + (getpid() * 7 + ++salt * 389) % 30000), network, 10000,
                        uint32_t(state.range(2)));
    if (!run.ok) state.SkipWithError(run.error.c_str());
  }
  const PacedSide &a = run.sides[0], &b = run.sides[1];
  state.counters["fps"] = std::min(a.fps, b.fps);
  state.counters["longest_ms"] = std::max(a.longestMs, b.longestMs);
  state.counters["sync_waits"] = a.syncWaits + b.syncWaits;
  state.counters["window_waits"] = a.windowWaits + b.windowWaits;
  state.counters["rollbacks"] = a.rollbacks + b.rollbacks;
  ShutDown();
  platform::installBackend(nullptr);
  std::filesystem::current_path(previous);
}

}  // namespace

BENCHMARK(BM_PacedOnline)
    ->ArgsProduct({{0, 30, 60, 100, 150}, {0, 5}, {0}})
    ->Args({100, 5, 100})  // the joiner begins 100 ms after the host
    ->Args({150, 5, 150})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
