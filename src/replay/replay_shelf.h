// The replays folder as the player sees it: its replays listed (newest first, the ones the game
// cannot read among them), kept or let go, and deleted.
//
// Every call the replay browser makes on the folder goes through here (and DeleteReplay of
// replay_library.h), and nothing else of the browser touches its files; the folder's own rules
// (numbering, pruning, keeping) are replay_library.h's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "replay/replay_file.h"
#include "replay/replay_library.h"

// One replay as the browser shows it: the folder's record of it and, when it reads, its header.
struct ShelvedReplay {
  std::string path;  // the file, in the folder or in its "kept" folder
  bool kept = false;
  bool readable = false;
  std::string error;  // why it cannot be read (for the log), when it cannot
  ReplayHeader header;
  uint32_t frames = 0;
  int64_t date = 0;  // the header's, or the file's last change when it cannot be read
};

// Every ".vrp" file of the folder and of its "kept" folder (ListReplays), newest first: by the
// order the game wrote them in, then those of no number (earlier versions' names and names the
// player gave) by the date each holds. A file that cannot be read, or whose fighters
// the roster lacks, is listed with the reason. Nothing is written.
std::vector<ShelvedReplay> ShelfReplays(const std::string& folder);
// Moves a replay into its folder's "kept" folder (keep) or back (KeepReplay, UnkeepReplay).
bool SetReplayKept(const std::string& path, bool keep, std::string& error);
// Whether the replay is one of the kept ones.
bool ReplayIsKept(const std::string& path);

// Whether path names a file that begins as a replay does (kReplayMagic), whatever its name: a
// replay given on the command line alone, as a file manager opens one.
bool IsReplayFile(const std::string& path);
