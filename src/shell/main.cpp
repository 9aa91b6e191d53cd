// The game's entry: the program on the SDL backend, run in the game's data folder. Every battle
// is recorded into the replays folder; --replay FILE plays one back instead.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/sdl/sdl_backend.h"
#include "replay/replay_record.h"
#include "shell/game_screens.h"
#include "shell/program.h"

namespace {

const char* const kUsage =
    "usage: vantorel [--replay FILE] [--keep-replays N]\n"
    "  --replay FILE     watch a recorded battle: P or Space pauses, Right steps a frame while\n"
    "                    paused, F plays four times as fast, S a quarter as fast, Escape leaves\n"
    "  --keep-replays N  how many recorded battles the replays folder keeps (default 50)\n";

}  // namespace

int main(int argc, char** argv) {
  std::string replay;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (a == "--replay" && i + 1 < argc) {
      replay = argv[++i];
    } else if (a == "--keep-replays" && i + 1 < argc) {
      char* end = nullptr;
      const long n = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || n < 0 || n > 100000) {
        std::fprintf(stderr, "vantorel: --keep-replays needs a count from 0 to 100000\n%s", kUsage);
        return 2;
      }
      replaySettings.keep = int32_t(n);
    } else {
      std::fprintf(stderr, "vantorel: unknown argument \"%s\"\n%s", a.c_str(), kUsage);
      return 2;
    }
  }
  std::unique_ptr<platform::Backend> sdl = platform::makeSdlBackend();
  platform::installBackend(sdl.get());
  InstallGameScreens();
  int status = 0;
  if (replay.empty()) {
    replaySettings.target = ReplaySettings::Target::Folder;
    status = WinMain();
  } else {
    status = WatchReplay(replay);
  }
  platform::installBackend(nullptr);
  return status;
}
