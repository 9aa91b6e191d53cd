// Finding the game's data: the folder the program was started in when it holds the data (as a
// build's data folder does), otherwise the installed data.
#pragma once

#include <string>

// The installed data folder: share/vantorel/data beside the program's own folder (so an installed
// tree can be moved), else the one the build was configured to install into; empty when
// neither holds the data.
std::string InstalledDataFolder();

// Makes the data folder the current folder: the current folder when it holds the data (its
// roster file), otherwise the installed data when there is some (nothing changes when there is
// none). When the data is the installed data, or the data folder cannot be written, the files
// the game writes go to the user's data folder (made on first start). Gives the data folder in
// use.
std::string EnterDataFolder();
