// The content kit: makes every file the game reads, from code, into a data folder.
#pragma once

#include <string>

namespace kit {

// Called by the kit program and its tests: writes the whole default game data under folder.
// Gives false with the reason in error when a file could not be written.
bool makeGameData(const std::string& folder, std::string& error);

}  // namespace kit
