// Stopping a battle: the pause key's freeze and the battle menu, both polling the keyboard
// (resting a moment between reads) without pumping messages or pacing frames.
//
// A closed window ends every wait: the freeze then goes on with the frame and the menu returns
// to the battle, whose frame wait takes the quit message and leaves at once.
#include "battle/pause_menu.h"

#include "battle/fight_steps.h"
#include "graphics/display.h"
#include "graphics/font.h"
#include "input/keyboard.h"
#include "shell/error_log.h"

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

bool PauseCheck() {
  HResult r = DIReadKeys();
  if (r != kOk) {
    LogDIResult(r);
    return false;
  }
  if (held(DIK_ESCAPE)) return false;
  if (!held(DIK_PAUSE)) return true;

  // Frozen: the last flipped picture stays up; only a second press of Pause lets go.
  WaitForNoKey();
  while (!QuitPending()) {
    r = DIReadKeys();
    if (r != kOk) {
      LogDIResult(r);
      return false;
    }
    if (held(DIK_PAUSE)) break;
    KeyWaitRest();
  }
  WaitForNoKey();
  return true;
}

int32_t BattleMenu() {
  Font font = {};
  if (!Get_Font(font, kBattleMenuFontPath)) {
    LogError("No font dogg.");
    return kMenuQuitBattle;
  }
  uint8_t key = 0;
  const MenuWait got = WaitForMenuKey(drawMenu, font, key);
  Free_Font(font);
  // A closed window goes back to the battle, whose frame wait takes the quit message; a failed
  // keyboard or flip ends the battle.
  if (got == MenuWait::Closed) return kMenuReturnToBattle;
  if (got == MenuWait::Failed) return kMenuQuitBattle;
  WaitForNoKey();
  return key == DIK_ESCAPE ? kMenuQuitBattle : kMenuReturnToBattle;
}
