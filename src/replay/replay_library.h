// The replays the game keeps in a folder: naming each new one, keeping a folder to its limit,
// and what a browser of them lists, keeps and deletes.
//
// The game names a replay "NNNNNN-YYYYMMDD-HHMMSS-C1-C2.vrp": NNNNNN counts up in its folder
// (one more than any the folder and its kept/ folder hold), so the order replays were written in
// is in their names whatever the clock said; the date and time (UTC) and the two fighters follow
// for the reader. Names of earlier versions ("YYYYMMDD-HHMMSS-C1-C2.vrp", with "-N" before the
// extension when taken) are the game's too and count as older than every numbered one. A
// replay moved into the folder's kept/ folder is kept: pruning never looks there, so it stays
// whatever it is named.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr const char* kKeptFolderName = "kept";
// Computer-only battles (the title screen's and the Demonstration mode's) go to their own
// folder inside the replays folder, which keeps this many of them.
constexpr const char* kDemonstrationsFolderName = "demonstrations";
constexpr int32_t kDemonstrationsKept = 10;

// Where a name stands in its folder's order: the number of a name the game gave, 0 for a name
// of an earlier version, -1 for a name the game did not give (never pruned).
int64_t ReplayNameOrder(const std::string& name);

// Writes bytes as the next replay of folder (date in seconds since 1970), never over another
// file: a name another copy of the game took meanwhile moves on to the next number. path gets
// the file's path; false with the reason in error.
bool WriteNewReplay(const std::string& folder, int64_t date, int32_t character1,
                    int32_t character2, const std::vector<uint8_t>& bytes, std::string& path,
                    std::string& error);

// Keeps the newest `keep` replays the game named in folder and deletes older ones. Files it did
// not name, files it cannot read as replays and the kept/ folder are never touched, and do not
// count.
void PruneReplays(const std::string& folder, int32_t keep);

struct ReplayEntry {
  std::string path;
  int64_t order = -1;     // as ReplayNameOrder gives it
  int64_t writtenAt = 0;  // the file's modification time, seconds since 1970
  bool kept = false;      // in the kept/ folder
  bool readable = false;  // a replay this game reads (its content may still differ)
};

// The .vrp files of folder and of its kept/ folder, newest first (by order, then time).
std::vector<ReplayEntry> ListReplays(const std::string& folder);

// Keeping moves a replay into the kept/ folder beside it (made when missing), unkeeping moves
// a kept one back; neither replaces a file of the same name. Deleting removes a .vrp file.
// False with the reason in error.
bool KeepReplay(const std::string& path, std::string& error);
bool UnkeepReplay(const std::string& path, std::string& error);
bool DeleteReplay(const std::string& path, std::string& error);
