// The battle state's checksum.
#include "battle/battle_state.h"

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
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
  // BattleChecksum walks the offsets forward and subtracts neighbours; out of order, at - from
  // would wrap around to a huge length.
  std::sort(std::begin(p.at), std::end(p.at));
  return p;
}

}  // namespace

void PlayFrameEvents(const FrameEvents& events, const BattleState& state) {
  // A sound_count beyond the array is cut to the array's size, and events whose side is neither 0
  // nor 1 are skipped.
  for (int32_t i = 0; i < events.sound_count && i < int32_t(std::size(events.sounds)); ++i) {
    const SoundEvent& e = events.sounds[i];
    if (e.side == 0 || e.side == 1) Play_Sound_Event(state.warriors[e.side], e);
  }
}

uint32_t BattleChecksum(const BattleState& state) {
  // The CRC-32 of the state with its content pointers zeroed, without copying it.
  static const PointerSpans spans = pointerSpans(state);
  // Offsets are the same in every BattleState, so the spans worked out from the first state serve
  // all later calls.
  static const unsigned char zeros[sizeof(const FighterContent*)] = {};
  const auto* bytes = reinterpret_cast<const unsigned char*>(&state);
  uLong crc = crc32_z(0L, Z_NULL, 0);
  size_t from = 0;
  for (const size_t at : spans.at) {
    crc = crc32_z(crc, bytes + from, at - from);
    // Zeros of a pointer's width keep addresses, which differ from run to run, out of the sum
    // while the bytes after them keep their positions. All other bytes count, padding included, so
    // equal sums need equal padding too.
    crc = crc32_z(crc, zeros, sizeof zeros);
    from = at + sizeof zeros;
  }
  crc = crc32_z(crc, bytes + from, sizeof(BattleState) - from);
  return uint32_t(crc);
}

uint32_t Crc32(const void* data, size_t size) {
  return uint32_t(crc32_z(crc32_z(0L, Z_NULL, 0), static_cast<const unsigned char*>(data), size));
}

namespace {

// Where format 1's fighter record had the joystick (before hold_first_frame) and the ten key
// bindings (before charge_bka), and how long it was.
constexpr size_t kJoystickAt = offsetof(Warrior, hold_first_frame);
constexpr size_t kBindingsAt = offsetof(Warrior, charge_bka);
// Stops at the end of status, leaving out the record's tail padding; a field added after status
// would not reach the format 1 sum.
constexpr size_t kWarriorEnd = offsetof(Warrior, status) + sizeof(WarriorStatus);
// 4 bytes for the joystick and 40 for the bindings, 44 in all.
constexpr size_t kFormat1Inserted = sizeof(int32_t) + 10 * sizeof(int32_t);
// Rounds up to the record's alignment: with an alignment of 8, 1004 bytes would become (1004 + 7)
// / 8 * 8 = 1008.
constexpr size_t kFormat1Warrior =
    (kWarriorEnd + kFormat1Inserted + alignof(Warrior) - 1) / alignof(Warrior) * alignof(Warrior);
constexpr size_t kAfterWarriors = offsetof(BattleState, camera);
constexpr size_t kFormat1State = 2 * kFormat1Warrior + sizeof(BattleState) - kAfterWarriors;

}  // namespace

uint32_t Format1Checksum(const BattleState& state) {
  BattleState copy;
  // Copied as raw bytes because plain assignment need not carry padding over, and padding is
  // summed.
  std::memcpy(static_cast<void*>(&copy), &state, sizeof copy);
  for (Warrior& w : copy.warriors) w.content = w.rival = nullptr;
  static thread_local unsigned char old[kFormat1State];
  // The joystick, the bindings and the tail padding are never written below, so they count as
  // zeros.
  std::memset(old, 0, sizeof old);
  const auto* bytes = reinterpret_cast<const unsigned char*>(&copy);
  for (int side = 0; side < 2; ++side) {
    const unsigned char* w = bytes + offsetof(BattleState, warriors) + side * sizeof(Warrior);
    unsigned char* o = old + side * kFormat1Warrior;
    std::memcpy(o, w, kJoystickAt);
    // Fields between the two gaps move up by 4 bytes, past the joystick.
    std::memcpy(o + kJoystickAt + sizeof(int32_t), w + kJoystickAt, kBindingsAt - kJoystickAt);
    // The rest moves up by 44. The copy before ended at kBindingsAt + 4, so 40 zero bytes stay
    // between them for the bindings.
    std::memcpy(o + kBindingsAt + kFormat1Inserted, w + kBindingsAt, kWarriorEnd - kBindingsAt);
  }
  std::memcpy(old + 2 * kFormat1Warrior, bytes + kAfterWarriors, sizeof copy - kAfterWarriors);
  return Crc32(old, sizeof old);
}
