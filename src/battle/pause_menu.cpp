// Stopping a battle: the pause key's freeze and the battle menu, both polling the keyboard
// back to back without pumping messages or pacing frames.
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
  // The Escape that opened the menu must be let go first, so quitting takes a second press.
  WaitForNoKey();
  while (DIGetKey() == 0) {
    if (QuitPending()) {
      Free_Font(font);
      return kMenuReturnToBattle;
    }
    // No key can come from a keyboard that failed: the battle ends.
    if (KeyboardFailed()) {
      Free_Font(font);
      return kMenuQuitBattle;
    }
    drawMenu(font);
    if (!FlipOrLog()) {
      Free_Font(font);
      return kMenuQuitBattle;
    }
  }
  uint8_t key = DIGetKey();
  Free_Font(font);
  WaitForNoKey();
  return key == DIK_ESCAPE ? kMenuQuitBattle : kMenuReturnToBattle;
}
