// Stopping a battle: the pause key's freeze and the battle menu, both polling the keyboard
// (resting a moment between reads) without pumping messages or pacing frames.
//
// A closed window ends every wait: the freeze then goes on with the frame and the menu returns
// to the battle, whose frame wait takes the quit message and leaves at once.
#include "battle/pause_menu.h"

#include "audio/sound.h"
#include "battle/fight_steps.h"
#include "graphics/display.h"
#include "graphics/font.h"
#include "input/keyboard.h"
#include "input/pad_buttons.h"
#include "platform/backend.h"
#include "shell/error_log.h"
#include "shell/frame_pacing.h"

namespace {

constexpr int32_t kCentreX = 160;
constexpr int32_t kScreenHeight = 200;

bool held(uint8_t code) {
  return (input.keyState[code] & 0x80) != 0;
}

void drawMenu(const Font& font) {
  int32_t h = font.max_height;
  DDClearSurface(display.back);
  Put_Text(kCentreX, 0, "Battle Menu", 'c', font);
  Put_Text(kCentreX, kScreenHeight - 3 * h, "Press Escape to Quit Battle", 'c', font);
  Put_Text(kCentreX, kScreenHeight - h, "Press Any Other Key to Return to Battle", 'c', font);
}

}  // namespace

PadKeys FightPadKeys(int32_t pad) {
  PadKeys keys;
  keys.buttons[6] = DIK_ESCAPE;  // Start
  keys.buttons[7] = DIK_PAUSE;   // Back
  // A button the pad fights with stays the fighter's.
  for (const int32_t b : PadButtonsOf(pad).button)
    if (b >= 1 && b <= kPadKeyButtons) keys.buttons[b - 1] = 0;
  return keys;
}

FightHold HoldFight() {
  DSPauseSounds(true);
  return {platform::backend().tickCount()};
}

void ResumeFight(const FightHold& hold) {
  frameStart += platform::backend().tickCount() - hold.since;
  DSPauseSounds(false);
}

bool PauseCheck() {
  const PadAsKeys pads(FightPadKeys(1), FightPadKeys(2));
  HResult r = DIReadKeys();
  if (r != kOk) {
    LogDIResult(r);
    return false;
  }
  if (held(DIK_ESCAPE)) return false;
  if (!held(DIK_PAUSE)) return true;

  // Frozen: the last flipped picture stays up; only a second press of Pause lets go.
  const FightHold hold = HoldFight();
  WaitForKeysUp();
  while (!QuitPending()) {
    r = DIReadMenuKeys();
    if (r != kOk) {
      LogDIResult(r);
      ResumeFight(hold);
      return false;
    }
    if (held(DIK_PAUSE)) break;
    KeyWaitRest();
  }
  WaitForKeysUp();
  ResumeFight(hold);
  return true;
}

int32_t BattleMenu() {
  const PadAsKeys pads(MenuPadKeys());
  const FightHold hold = HoldFight();
  auto leave = [&](int32_t result) {
    ResumeFight(hold);
    return result;
  };
  Font font = {};
  if (!Get_Font(font, kBattleMenuFontPath)) {
    LogError("No font dogg.");
    return leave(kMenuQuitBattle);
  }
  uint8_t key = 0;
  const MenuWait got = WaitForMenuKey(drawMenu, font, key);
  Free_Font(font);
  // A closed window goes back to the battle, whose frame wait takes the quit message; a failed
  // keyboard or flip ends the battle.
  if (got == MenuWait::Closed) return leave(kMenuReturnToBattle);
  if (got == MenuWait::Failed) return leave(kMenuQuitBattle);
  WaitForKeysUp();
  return leave(key == DIK_ESCAPE ? kMenuQuitBattle : kMenuReturnToBattle);
}
