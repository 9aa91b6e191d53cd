// The battle state's checksum.
#include "battle/battle_state.h"

#include <cstring>
#include <iterator>

namespace {

// Reduces a battle state to a CRC-32 and passes a step's sound events to the fighters that raised
// them. The checksum runs over a copy, so clearing the content pointers leaves the live fight
// intact.
uint32_t crc32(const unsigned char* data, size_t size) {
  static const auto table = [] {
    struct Table {
      uint32_t v[256];
    } t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t.v[i] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) c = table.v[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

}  // namespace

void PlayFrameEvents(const FrameEvents& events, const BattleState& state) {
  for (int32_t i = 0; i < events.sound_count && i < int32_t(std::size(events.sounds)); ++i) {
    const SoundEvent& e = events.sounds[i];
    if (e.side == 0 || e.side == 1) Play_Sound_Event(state.warriors[e.side], e);
  }
}

uint32_t BattleChecksum(const BattleState& state) {
  BattleState copy;
  // Padding bytes are copied and summed too, which is why RunBattle zeroes the whole state before
  // a fight.
  std::memcpy(static_cast<void*>(&copy), &state, sizeof copy);
  for (Warrior& w : copy.warriors) w.content = w.rival = nullptr;
  return crc32(reinterpret_cast<const unsigned char*>(&copy), sizeof copy);
}
