// A small seeded random generator, so every run of the kit makes the same files.
#pragma once

#include <cstdint>

namespace kit {

class Rng {
 public:
  explicit Rng(uint32_t seed) : state_(seed * 2654435761u + 0x9E3779B9u) {}
  uint32_t next() {
    // xorshift32: fast, and the same sequence on every machine.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  int range(int lo, int hi) { return lo + int(next() % uint32_t(hi - lo + 1)); }  // lo..hi
  double unit() { return double(next() & 0xFFFFFF) / double(0x1000000); }        // 0..1
  double signedUnit() { return unit() * 2.0 - 1.0; }                             // -1..1

 private:
  uint32_t state_;
};

}  // namespace kit
