// Key taps at random moments, as a quick player gives them: a seeded script of presses for the
// headless backend, so the same seed always taps the same way.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"

namespace testenv {

struct Tap {
  uint8_t code;
  uint32_t from, until;  // ticks: down from, up at
};

// count taps of keys picked at random from `keys`, from tick start at about perSecond a second.
// Each is held 3 to 150 ms and the gaps are random, so presses land anywhere in a frame. A key
// goes down again only once it is up; a press comes 45 ms or more after the one before and only
// after the one before that is up, so at most two keys are down at once and no two presses
// fall between the same two frames.
inline std::vector<Tap> RandomTaps(uint32_t seed, const std::vector<uint8_t>& keys, int count,
                                   uint32_t perSecond, uint32_t start) {
  std::mt19937 random(seed);
  auto between = [&](uint32_t low, uint32_t high) {
    return low + uint32_t(random() % (high - low + 1));
  };
  const uint32_t interval = 1000 / perSecond;
  std::vector<Tap> taps;
  uint32_t at = start;
  for (int i = 0; i < count; ++i) {
    const uint8_t code = keys[random() % keys.size()];
    if (i > 0) at += between(45, 2 * interval - 45);
    for (const Tap& t : taps)
      if (t.code == code && at < t.until + 10) at = t.until + 10;
    if (i > 1 && at < taps[size_t(i) - 2].until + 20) at = taps[size_t(i) - 2].until + 20;
    taps.push_back({code, at, at + between(3, 150)});
  }
  return taps;
}

inline void ScriptTaps(platform::HeadlessBackend& backend, const std::vector<Tap>& taps) {
  for (const Tap& t : taps) backend.holdKey(t.code, t.from, t.until);
}

// Long presses of a key, one every 120 ms from tick from, that any screen sees: they end a
// screen that missed a tap of the script, so a test fails instead of waiting for ever.
inline void ScriptBackstop(platform::HeadlessBackend& backend, uint8_t code, int count,
                           uint32_t from) {
  for (int i = 0; i < count; ++i)
    backend.holdKey(code, from + 120 * uint32_t(i), from + 120 * uint32_t(i) + 60);
}

// The tick the last tap is let go.
inline uint32_t LastUp(const std::vector<Tap>& taps) {
  uint32_t last = 0;
  for (const Tap& t : taps) last = t.until > last ? t.until : last;
  return last;
}

// A simulator key script (--keys) of presses as a player makes them on the menus: each key
// down for 100 ms, one every 400 ms from 500 ms on.
struct MenuPresses {
  std::string text;
  int32_t at = 500;  // when the next press goes down
  void press(const char* key) {
    text += std::to_string(at) + " " + key + " down\n" + std::to_string(at + 100) + " " + key +
            " up\n";
    at += 400;
  }
};

}  // namespace testenv
