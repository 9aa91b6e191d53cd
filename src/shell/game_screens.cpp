// Which function runs each screen of the mode loop.
#include "shell/game_screens.h"

#include "battle/training.h"
#include "frontend/character_select.h"
#include "frontend/options_menu.h"
#include "frontend/title_menu.h"
#include "shell/program.h"

FightKeep fights;

void InstallGameScreens() {
  screens = {};
  screens.titleMenu = TitleMenu;
  screens.optionsMenu = OptionsMenu;
  screens.characterSelect = CharacterSelect;
  screens.runBattle = [](int32_t first, int32_t second, int32_t humans) {
    return RunBattle(first, second, humans, fights);
  };
  // The mode loop looks at no result of training.
  screens.runTraining = [](int32_t first, int32_t second, int32_t humans) {
    RunTraining(first, second, humans, fights);
  };
}

void ForgetFights() {
  fights = {};
}
