// The replays folder as the player sees it: its replays listed (newest first, the ones the game
// cannot read among them), kept or let go, and deleted.
//
// Every call the replay browser makes on the folder goes through here, and nothing else of the
// browser touches its files. A kept replay is moved into the folder's "kept" folder, which
// PruneReplays never looks into, and moved back when it is let go; ListReplays lists both.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "replay/replay_file.h"

constexpr const char* kKeptFolder = "kept";

struct ReplayEntry {
  std::string path;  // the file, in the folder or in its "kept" folder
  bool kept = false;
  bool readable = false;
  std::string error;  // why it cannot be read (for the log), when it cannot
  ReplayHeader header;
  uint32_t frames = 0;
  int64_t date = 0;  // the header's, or the file's last change when it cannot be read
};

// Every ".vrp" file of the folder and of its "kept" folder, newest first (by the date each
// replay holds, whatever its file is named). A file that cannot be read, or whose fighters
// the roster lacks, is listed with the reason. Nothing is written.
std::vector<ReplayEntry> ListReplays(const std::string& folder);
// Moves a replay of the folder into its "kept" folder (keep) or back; false with the reason in
// error (a file of that name already there, a folder that cannot be made or written).
bool KeepReplay(const std::string& path, bool keep, std::string& error);
// Whether the replay is one of the kept ones.
bool ReplayIsKept(const std::string& path);
// Removes that one replay file; false with the reason in error.
bool DeleteReplay(const std::string& path, std::string& error);

// Whether path names a file that begins as a replay does (kReplayMagic), whatever its name: a
// replay given on the command line alone, as a file manager opens one.
bool IsReplayFile(const std::string& path);
