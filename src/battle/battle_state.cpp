// The battle state's checksum.
#include "battle/battle_state.h"

#include <cstddef>
#include <cstring>
#include <iterator>

uint32_t Crc32(const void* bytes, size_t size) {
  const auto* data = static_cast<const unsigned char*>(bytes);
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

void PlayFrameEvents(const FrameEvents& events, const BattleState& state) {
  for (int32_t i = 0; i < events.sound_count && i < int32_t(std::size(events.sounds)); ++i) {
    const SoundEvent& e = events.sounds[i];
    if (e.side == 0 || e.side == 1) Play_Sound_Event(state.warriors[e.side], e);
  }
}

uint32_t BattleChecksum(const BattleState& state) {
  BattleState copy;
  std::memcpy(static_cast<void*>(&copy), &state, sizeof copy);
  for (Warrior& w : copy.warriors) w.content = w.rival = nullptr;
  return Crc32(&copy, sizeof copy);
}

namespace {

// Where format 1's fighter record had the joystick (before hold_first_frame) and the ten key
// bindings (before charge_bka), and how long it was.
constexpr size_t kJoystickAt = offsetof(Warrior, hold_first_frame);
constexpr size_t kBindingsAt = offsetof(Warrior, charge_bka);
constexpr size_t kWarriorEnd = offsetof(Warrior, status) + sizeof(WarriorStatus);
constexpr size_t kFormat1Inserted = sizeof(int32_t) + 10 * sizeof(int32_t);
constexpr size_t kFormat1Warrior =
    (kWarriorEnd + kFormat1Inserted + alignof(Warrior) - 1) / alignof(Warrior) * alignof(Warrior);
constexpr size_t kAfterWarriors = offsetof(BattleState, camera);
constexpr size_t kFormat1State = 2 * kFormat1Warrior + sizeof(BattleState) - kAfterWarriors;

}  // namespace

uint32_t Format1Checksum(const BattleState& state) {
  BattleState copy;
  std::memcpy(static_cast<void*>(&copy), &state, sizeof copy);
  for (Warrior& w : copy.warriors) w.content = w.rival = nullptr;
  static thread_local unsigned char old[kFormat1State];
  std::memset(old, 0, sizeof old);
  const auto* bytes = reinterpret_cast<const unsigned char*>(&copy);
  for (int side = 0; side < 2; ++side) {
    const unsigned char* w = bytes + offsetof(BattleState, warriors) + side * sizeof(Warrior);
    unsigned char* o = old + side * kFormat1Warrior;
    std::memcpy(o, w, kJoystickAt);
    std::memcpy(o + kJoystickAt + sizeof(int32_t), w + kJoystickAt, kBindingsAt - kJoystickAt);
    std::memcpy(o + kBindingsAt + kFormat1Inserted, w + kBindingsAt, kWarriorEnd - kBindingsAt);
  }
  std::memcpy(old + 2 * kFormat1Warrior, bytes + kAfterWarriors, sizeof copy - kAfterWarriors);
  return Crc32(old, sizeof old);
}
