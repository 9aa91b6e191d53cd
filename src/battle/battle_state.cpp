// The battle state's checksum.
#include "battle/battle_state.h"

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace {

// The state's bytes as spans between the content pointers, which are summed as zeros.
struct PointerSpans {
  size_t at[4];  // offsets of the four pointers, in order
};

PointerSpans pointerSpans(const BattleState& state) {
  const auto* base = reinterpret_cast<const unsigned char*>(&state);
  auto offset = [&](const void* field) {
    return size_t(static_cast<const unsigned char*>(field) - base);
  };
  PointerSpans p = {{offset(&state.warriors[0].content), offset(&state.warriors[0].rival),
                     offset(&state.warriors[1].content), offset(&state.warriors[1].rival)}};
  std::sort(std::begin(p.at), std::end(p.at));
  return p;
}

}  // namespace

void PlayFrameEvents(const FrameEvents& events, const BattleState& state) {
  for (int32_t i = 0; i < events.sound_count && i < int32_t(std::size(events.sounds)); ++i) {
    const SoundEvent& e = events.sounds[i];
    if (e.side == 0 || e.side == 1) Play_Sound_Event(state.warriors[e.side], e);
  }
}

uint32_t BattleChecksum(const BattleState& state) {
  // The CRC-32 of the state with its content pointers zeroed, without copying it.
  static const PointerSpans spans = pointerSpans(state);
  static const unsigned char zeros[sizeof(const FighterContent*)] = {};
  const auto* bytes = reinterpret_cast<const unsigned char*>(&state);
  uLong crc = crc32_z(0L, Z_NULL, 0);
  size_t from = 0;
  for (const size_t at : spans.at) {
    crc = crc32_z(crc, bytes + from, at - from);
    crc = crc32_z(crc, zeros, sizeof zeros);
    from = at + sizeof zeros;
  }
  crc = crc32_z(crc, bytes + from, sizeof(BattleState) - from);
  return uint32_t(crc);
}
