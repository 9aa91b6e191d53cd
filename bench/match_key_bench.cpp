// What one guess at the match word costs someone who captured a keyed match's handshake: the
// word stretched with the game's Argon2id setting, salted with both nonces, and the joiner's
// proof made from it to compare with the captured one.
#include <benchmark/benchmark.h>

#include <string>

#include "netplay/match_key.h"

namespace {

void BM_MatchWordGuess(benchmark::State& state) {
  std::string error;
  if (!StartCrypto(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const Nonce host = RandomNonce(), join = RandomNonce();
  MatchKey key;
  if (!DeriveMatchKey("kappa", host, join, kMatchKeyCost, key, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const Proof captured = MakeProof(key.joinerProof, host, join);
  int guess = 0;
  for (auto _ : state) {
    MatchKey tried;
    DeriveMatchKey("guess" + std::to_string(guess++), host, join, kMatchKeyCost, tried, error);
    benchmark::DoNotOptimize(CheckProof(tried.joinerProof, host, join, captured));
  }
  state.counters["guesses_per_s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MatchWordGuess)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
