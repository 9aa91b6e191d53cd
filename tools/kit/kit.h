// The content kit: makes every file the game reads, from code, into a data folder.
#pragma once

#include <string>

namespace kit {

// Called by the kit program and its tests: writes the whole default game data under folder.
// Gives false with the reason in error when a file could not be written.
bool makeGameData(const std::string& folder, std::string& error);
// The game data of an installed game: the data and the players' default key files, which a
// player's own (in the user's data folder) replace.
bool makeInstalledData(const std::string& folder, std::string& error);
// Writes the game's desktop icon into an icon theme folder: hicolor/NxN/apps/vantorel.png.
bool makeIcons(const std::string& folder, std::string& error);

}  // namespace kit
