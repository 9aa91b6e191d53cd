// The game's entry: the program on the SDL backend, run in the game's data folder.
#include "platform/sdl/sdl_backend.h"
#include "shell/game_screens.h"
#include "shell/program.h"

int main() {
  std::unique_ptr<platform::Backend> sdl = platform::makeSdlBackend();
  platform::installBackend(sdl.get());
  InstallGameScreens();
  int status = WinMain();
  platform::installBackend(nullptr);
  return status;
}
