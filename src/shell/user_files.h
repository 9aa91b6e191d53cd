// Where the game writes files of its own (replays, training's settings): in the data folder when
// it is writable, otherwise in the user's data folder (always there when the data folder is the
// installed data: see platform::userFolder).
#pragma once

#include <string>

// The user's data folder, $XDG_DATA_HOME/vantorel (by default ~/.local/share/vantorel), not made
// until something is written there; empty when there is no home to put it in or it cannot be
// written.
std::string UserDataFolder();

// A folder of ours named name: in the data folder (the current folder) when it can be made and
// written there, otherwise in the user's data folder; empty when neither can be written.
std::string WritableFolder(const std::string& name);

// A file of ours named name: in the data folder when that folder is writable, otherwise in the
// user's data folder; empty when neither can be written.
std::string WritableFilePath(const std::string& name);
