// The game's entry: the program on the SDL backend, run in the game's data folder.
#include "battle/battle.h"
#include "platform/sdl/sdl_backend.h"
#include "shell/program.h"

int main() {
  std::unique_ptr<platform::Backend> sdl = platform::makeSdlBackend();
  platform::installBackend(sdl.get());
  screens.runBattle = RunBattle;
  int status = WinMain();
  platform::installBackend(nullptr);
  return status;
}
