// Stopping a battle: the pause key's freeze and the battle menu.
#pragma once

#include <cstdint>

#include "input/keyboard.h"

constexpr const char* kBattleMenuFontPath = "fonts\\battlefont.dat";
constexpr int32_t kMenuQuitBattle = 0;
constexpr int32_t kMenuReturnToBattle = -1;

// The pause freeze and the battle and training menus stop the fight part way through a frame:
// from HoldFight to ResumeFight every sound effect holds where it is (music plays on), and the
// frame is then given back the time the fight stood still, so the sounds and the frames that
// time them go on together from where they were.
struct FightHold {
  uint32_t since;  // the tick the fight stopped at
};
FightHold HoldFight();
void ResumeFight(const FightHold& hold);

// The battle and training, once per frame before the flip: freezes while Pause is pressed
// until it is pressed again; false when the menu should open (Escape held, or the keyboard
// cannot be read), true to go on with the frame.
bool PauseCheck();
// PauseCheck's keys on pad 1 or 2: Start is Escape and Back is Pause, unless the pad fights
// with them (its buttons as set up).
PadKeys FightPadKeys(int32_t pad);
// The battle, when PauseCheck asks for the menu: 0 to quit the battle (Escape, a missing font
// or a failed flip), -1 to return to it.
int32_t BattleMenu();
