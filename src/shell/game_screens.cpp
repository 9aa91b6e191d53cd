// Which function runs each screen of the mode loop.
#include "shell/game_screens.h"

#include "battle/battle.h"
#include "frontend/character_select.h"
#include "frontend/options_menu.h"
#include "frontend/title_menu.h"
#include "shell/program.h"

void InstallGameScreens() {
  screens = {};
  screens.titleMenu = TitleMenu;
  screens.optionsMenu = OptionsMenu;
  screens.characterSelect = CharacterSelect;
  screens.runBattle = RunBattle;
}
