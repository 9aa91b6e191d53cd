// The replays folder's list, its kept replays and deleting one.
#include "replay/replay_shelf.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <filesystem>

#include "replay/replay_play.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kReplayExtension = ".vrp";

void listFolder(const fs::path& folder, bool kept, std::vector<ReplayEntry>& out) {
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
    if (!e.is_regular_file(ec) || e.path().extension() != kReplayExtension) continue;
    ReplayEntry entry;
    entry.path = e.path().string();
    entry.kept = kept;
    Replay replay;
    entry.readable = LoadReplay(entry.path, replay, entry.error);
    if (entry.readable) {
      entry.header = std::move(replay.header);
      entry.frames = replay.frames;
      entry.date = entry.header.date;
    } else {
      const fs::file_time_type changed = e.last_write_time(ec);
      if (!ec)
        entry.date = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::file_clock::to_sys(changed).time_since_epoch())
                         .count();
    }
    out.push_back(std::move(entry));
  }
}

}  // namespace

std::vector<ReplayEntry> ListReplays(const std::string& folder) {
  std::vector<ReplayEntry> out;
  if (folder.empty()) return out;
  listFolder(folder, false, out);
  listFolder(fs::path(folder) / kKeptFolder, true, out);
  std::stable_sort(out.begin(), out.end(), [](const ReplayEntry& a, const ReplayEntry& b) {
    return a.date != b.date ? a.date > b.date : a.path > b.path;
  });
  return out;
}

bool ReplayIsKept(const std::string& path) {
  return fs::path(path).parent_path().filename() == kKeptFolder;
}

bool KeepReplay(const std::string& path, bool keep, std::string& error) {
  const fs::path from(path);
  if (ReplayIsKept(path) == keep) return true;
  const fs::path folder =
      keep ? from.parent_path() / kKeptFolder : from.parent_path().parent_path();
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    error = "cannot make " + folder.string() + ": " + ec.message();
    return false;
  }
  const fs::path to = folder / from.filename();
  if (fs::exists(to, ec)) {
    error = to.string() + " is there already";
    return false;
  }
  fs::rename(from, to, ec);
  if (ec) {
    error = "cannot move " + path + " to " + to.string() + ": " + ec.message();
    return false;
  }
  return true;
}

bool DeleteReplay(const std::string& path, std::string& error) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec) || !fs::remove(path, ec)) {
    error = "cannot delete " + path + (ec ? ": " + ec.message() : "");
    return false;
  }
  return true;
}

bool IsReplayFile(const std::string& path) {
  std::error_code ec;
  if (path.empty() || path[0] == '-' || !fs::is_regular_file(path, ec)) return false;
  char magic[sizeof kReplayMagic] = {};
  std::ifstream in(path, std::ios::binary);
  return in.read(magic, sizeof magic) && std::memcmp(magic, kReplayMagic, sizeof magic) == 0;
}
