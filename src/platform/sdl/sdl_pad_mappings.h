// Pad mappings of the player's own, from gamecontrollerdb.txt files, for SDL's game controllers.
#pragma once

#include <string>

namespace platform {

constexpr const char* kPadMappingFile = "gamecontrollerdb.txt";

// SdlBackend::startJoysticks, once the game controller subsystem has started and before any
// pad is opened: adds the mappings of the gamecontrollerdb.txt in the data folder (the
// current folder), then of the one in the user's data folder, so a mapping there wins for the
// same pad. SDL has already read SDL_GAMECONTROLLERCONFIG by itself. Gives how many mappings
// were added; a missing file adds none, and a line SDL cannot read is passed over by SDL.
int AddPadMappingFiles();
// The same for two given folders (empty: none), for the tests.
int AddPadMappingFiles(const std::string& dataFolder, const std::string& userFolder);

}  // namespace platform
