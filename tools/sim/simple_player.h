// Scripted simple players: what a beginner does with the keyboard, decided from the fight on
// show each frame. Used to measure how a new player fares against the computer.
#pragma once

#include <cstdint>
#include <string>

struct BattleState;

namespace sim {

enum class SimplePlayer { None, WalkPunch, GuardPunch, JumpKick };

// "walk-punch", "guard-punch" or "jump-kick"; false for any other word.
bool SimplePlayerFromName(const std::string& name, SimplePlayer& out);

// The first keyboard side's keys, in its key file's order.
struct PlayerKeys {
  uint8_t up = 0, down = 0, left = 0, right = 0, fist = 0, foot = 0;
};

// One scripted player through a battle. It sees what is on show a human's reaction time late.
class SimplePlayerScript {
 public:
  static constexpr int kReactionFrames = 12;  // about a sixth of a second
  static constexpr int kPunchBackFrames = 16;  // how long it punches back after a block

  explicit SimplePlayerScript(SimplePlayer kind) : kind_(kind) {}
  // Which keys the player holds for the next frame, a bit per key in key-file order (1 up,
  // 2 down, 4 left, 8 right, 16 fist, 32 foot). `side` is the player's fighter (0 or 1); call
  // once a frame, `frame` counting them.
  uint32_t Holds(const BattleState& fight, int32_t side, int32_t frame);

 private:
  SimplePlayer kind_;
  bool blocked_[kReactionFrames] = {};  // whether the player was blocking on each recent frame
  int32_t punchLeft_ = 0;               // frames it goes on punching back
};

}  // namespace sim
