// Adding the player's gamecontrollerdb.txt files to SDL's game controller mappings.
#include "platform/sdl/sdl_pad_mappings.h"

#include <SDL.h>
#include <unistd.h>

#include "shell/user_files.h"

namespace platform {

int AddPadMappingFiles() {
  return AddPadMappingFiles(".", UserDataFolder());
}

int AddPadMappingFiles(const std::string& dataFolder, const std::string& userFolder) {
  int added = 0;
  for (const std::string& folder : {dataFolder, userFolder}) {
    if (folder.empty()) continue;
    const std::string path = folder + "/" + kPadMappingFile;
    if (::access(path.c_str(), R_OK) != 0) continue;
    // SDL skips the lines it cannot read and those for other systems; -1 is a file it could
    // not read at all.
    const int n = SDL_GameControllerAddMappingsFromFile(path.c_str());
    if (n > 0) added += n;
  }
  return added;
}

}  // namespace platform
