// The scripted simple players.
#include "simple_player.h"

#include <algorithm>
#include <cstdlib>

#include "battle/battle_state.h"
#include "fighter/fighter_rules.h"

namespace sim {

namespace {

constexpr uint32_t kUp = 1, kDown = 2, kLeft = 4, kRight = 8, kFist = 16, kFoot = 32;

// The space between the two fighters' pictures (negative when they overlap).
int32_t gapBetween(const WarriorStatus& a, const WarriorStatus& b) {
  return std::max(a.dst_rect.left, b.dst_rect.left) - std::min(a.dst_rect.right, b.dst_rect.right);
}

int32_t centre(const WarriorStatus& s) {
  return (s.dst_rect.left + s.dst_rect.right) / 2;
}

// Taps a button: down for two frames out of every `period`.
bool tap(int32_t frame, int32_t period) {
  return frame % period < 2;
}

}  // namespace

bool SimplePlayerFromName(const std::string& name, SimplePlayer& out) {
  if (name == "walk-punch")
    out = SimplePlayer::WalkPunch;
  else if (name == "guard-punch")
    out = SimplePlayer::GuardPunch;
  else if (name == "jump-kick")
    out = SimplePlayer::JumpKick;
  else
    return false;
  return true;
}

uint32_t SimplePlayerScript::Holds(const BattleState& fight, int32_t side, int32_t frame) {
  const SimplePlayer kind = kind_;
  if (kind == SimplePlayer::None || fight.phase != BattlePhase::Fight) return 0;
  const WarriorStatus& me = fight.warriors[side].status;
  // What the player has noticed: whether it blocked a blow kReactionFrames frames ago.
  const int32_t slot = frame % kReactionFrames;
  const bool blocked = blocked_[slot];
  blocked_[slot] = me.state == kStateBlocking;
  const WarriorStatus& them = fight.warriors[1 - side].status;
  const uint32_t toward = centre(them) >= centre(me) ? kRight : kLeft;
  const uint32_t away = toward == kRight ? kLeft : kRight;
  const int32_t gap = gapBetween(me, them);
  const bool onFloor = me.state == kStateStanding;
  switch (kind) {
    case SimplePlayer::WalkPunch:
      if (gap > 4) return toward;
      return tap(frame, 8) ? kFist : 0;
    case SimplePlayer::GuardPunch:
      // Close by it keeps a crouching guard up (holding back alone would walk away from a
      // quiet opponent); once it sees that it blocked a blow, it stands and punches back.
      if (blocked) punchLeft_ = kPunchBackFrames;
      if (punchLeft_ > 0) {
        --punchLeft_;
        return tap(frame, 4) ? kFist : 0;
      }
      if (gap > 16) return toward;
      return away | kDown;
    case SimplePlayer::JumpKick:
      if (!onFloor) return gap < 24 && tap(frame, 4) ? kFoot : 0;
      if (gap > 70) return toward;
      return kUp | toward;
    case SimplePlayer::None:
      break;
  }
  return 0;
}

}  // namespace sim
