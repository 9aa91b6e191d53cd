// The replays folder as the browser lists it, and keeping one.
#include "replay/replay_shelf.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "replay/replay_play.h"

namespace fs = std::filesystem;

// Calls LoadReplay on every listed file for its header and frame count; an empty folder name gives
// an empty list.
std::vector<ShelvedReplay> ShelfReplays(const std::string& folder) {
  std::vector<ShelvedReplay> out;
  if (folder.empty()) return out;
  // Runs beside out, index for index, since ShelvedReplay has no field for the number.
  std::vector<int64_t> order;
  for (const ReplayEntry& e : ListReplays(folder)) {
    ShelvedReplay s;
    s.path = e.path;
    s.kept = e.kept;
    // Stays when the load fails; a readable replay takes its header's date instead.
    s.date = e.writtenAt;
    Replay replay;
    s.readable = LoadReplay(s.path, replay, s.error);
    if (s.readable) {
      s.header = std::move(replay.header);
      s.frames = replay.frames;
      s.date = s.header.date;
    }
    order.push_back(e.order);
    out.push_back(std::move(s));
  }
  // The game's numbers first, newest first (ListReplays' order); the rest, whoever named them,
  // by the date they hold.
  std::vector<size_t> at(out.size());
  // Indices are sorted rather than entries, so the comparison can look into order and out while
  // neither moves.
  for (size_t i = 0; i < at.size(); ++i) at[i] = i;
  std::stable_sort(at.begin(), at.end(), [&](size_t a, size_t b) {
    // Numbers below 1 count as 0: orders 7, 0, 9 and -1 come out as 9, 7, then the other two by
    // date, and by path when the dates match.
    const int64_t x = std::max<int64_t>(order[a], 0), y = std::max<int64_t>(order[b], 0);
    if (x != y) return x > y;
    if (x > 0) return false;
    return out[a].date != out[b].date ? out[a].date > out[b].date : out[a].path > out[b].path;
  });
  std::vector<ShelvedReplay> sorted;
  sorted.reserve(out.size());
  for (size_t i : at) sorted.push_back(std::move(out[i]));
  return sorted;
}

// Judges by the path's text alone, from the name of the parent folder, without asking the disk.
bool ReplayIsKept(const std::string& path) {
  return fs::path(path).parent_path().filename() == kKeptFolderName;
}

bool SetReplayKept(const std::string& path, bool keep, std::string& error) {
  if (ReplayIsKept(path) == keep) return true;
  return keep ? KeepReplay(path, error) : UnkeepReplay(path, error);
}

bool IsReplayFile(const std::string& path) {
  std::error_code ec;
  // A leading '-' is refused before the disk is asked, so an option never passes for a file of the
  // same name.
  if (path.empty() || path[0] == '-' || !fs::is_regular_file(path, ec)) return false;
  char magic[sizeof kReplayMagic] = {};
  std::ifstream in(path, std::ios::binary);
  // A file shorter than the magic fails the read, and so is no replay.
  return in.read(magic, sizeof magic) && std::memcmp(magic, kReplayMagic, sizeof magic) == 0;
}
