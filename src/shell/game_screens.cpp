// Which function runs each screen of the mode loop.
#include "shell/game_screens.h"

#include "battle/battle.h"
#include "shell/program.h"

void InstallGameScreens() {
  screens = {};
  screens.runBattle = RunBattle;
}
