// The replays folder: numbered names, pruning to a limit, and keeping, listing and deleting.
#include "replay/replay_library.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "platform/safe_file.h"
#include "replay/replay_file.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kExtension = ".vrp";
constexpr int kNameTries = 1000;  // names taken meanwhile by other copies of the game

// Reads `count` digits (at least, with orMore) from name at `at`; false when they are not there.
bool digits(const std::string& name, size_t& at, size_t count, bool orMore = false) {
  size_t n = 0;
  while (at + n < name.size() && std::isdigit(static_cast<unsigned char>(name[at + n])) &&
         (orMore || n < count))
    ++n;
  if (n < count) return false;
  at += n;
  return true;
}

bool literal(const std::string& name, size_t& at, char c) {
  if (at >= name.size() || name[at] != c) return false;
  ++at;
  return true;
}

// "YYYYMMDD-HHMMSS-C1-C2" from at, as every name the game gives holds it.
bool dateAndFighters(const std::string& name, size_t& at) {
  return digits(name, at, 8) && literal(name, at, '-') && digits(name, at, 6) &&
         literal(name, at, '-') && digits(name, at, 1) && literal(name, at, '-') &&
         digits(name, at, 1);
}

bool endsAt(const std::string& name, size_t at) {
  return name.compare(at, std::string::npos, kExtension) == 0;
}

bool isReplayName(const fs::path& p) {
  return p.extension() == kExtension;
}

bool readable(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::string error;
  Replay replay;
  return ReadReplayFile(path, bytes, error) && DecodeReplay(bytes, replay, error);
}

int64_t modified(const fs::path& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 ? int64_t(st.st_mtime) : 0;
}

// Regular .vrp files directly in folder.
std::vector<fs::path> replayFiles(const fs::path& folder) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
    if (isReplayName(e.path()) && e.is_regular_file(ec) && !e.is_symlink(ec))
      out.push_back(e.path());
  return out;
}

int64_t highestOrder(const fs::path& folder) {
  int64_t highest = 0;
  for (const fs::path& dir : {folder, folder / kKeptFolderName})
    for (const fs::path& p : replayFiles(dir))
      highest = std::max(highest, ReplayNameOrder(p.filename().string()));
  return highest;
}

// Moves a file to another folder under its own name, never over a file there.
bool moveInto(const fs::path& from, const fs::path& folder, std::string& error) {
  const fs::path to = folder / from.filename();
  if (!fs::is_regular_file(from) || !isReplayName(from)) {
    error = "\"" + Printable(from.string()) + "\" is not a replay file";
    return false;
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  // A hard link, then the old name gone: refused when the name is taken, as rename is not.
  if (::link(from.c_str(), to.c_str()) != 0) {
    error = "cannot move \"" + Printable(from.string()) + "\" to \"" + Printable(to.string()) +
            "\": " + std::strerror(errno);
    return false;
  }
  if (::unlink(from.c_str()) != 0) {
    ::unlink(to.c_str());
    error = "cannot move \"" + Printable(from.string()) + "\": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

int64_t ReplayNameOrder(const std::string& name) {
  size_t at = 0;
  // Numbered: "NNNNNN-" first.
  if (digits(name, at, 6, true) && literal(name, at, '-')) {
    const size_t numberEnd = at - 1;
    if (dateAndFighters(name, at) && endsAt(name, at) && numberEnd <= 18)
      return std::stoll(name.substr(0, numberEnd));
  }
  // An earlier version's: the date first, a count before the extension when taken.
  at = 0;
  if (!dateAndFighters(name, at)) return -1;
  if (endsAt(name, at)) return 0;
  if (literal(name, at, '-') && digits(name, at, 1, true) && endsAt(name, at)) return 0;
  return -1;
}

bool WriteNewReplay(const std::string& folder, int64_t date, int32_t character1,
                    int32_t character2, const std::vector<uint8_t>& bytes, std::string& path,
                    std::string& error) {
  char stamp[32];
  const std::time_t t = std::time_t(date);
  std::tm utc = {};
  gmtime_r(&t, &utc);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
  const std::string text(bytes.begin(), bytes.end());
  int64_t number = highestOrder(folder) + 1;
  for (int i = 0; i < kNameTries; ++i, ++number) {
    char name[96];
    std::snprintf(name, sizeof name, "%06lld-%s-%d-%d%s", static_cast<long long>(number), stamp,
                  int(character1), int(character2), kExtension);
    path = (fs::path(folder) / name).string();
    if (platform::saveFile(path, text, error, platform::SaveMode::New)) return true;
    if (errno != EEXIST) return false;
  }
  error = "cannot write a replay in " + folder + ": no free name";
  return false;
}

void PruneReplays(const std::string& folder, int32_t keep) {
  struct Named {
    fs::path path;
    int64_t order;
    int64_t time;
  };
  std::vector<Named> named;
  for (const fs::path& p : replayFiles(folder)) {
    const int64_t order = ReplayNameOrder(p.filename().string());
    if (order >= 0) named.push_back({p, order, modified(p)});
  }
  if (int64_t(named.size()) <= keep) return;
  // Newest first: by the number, and the names of earlier versions by their time.
  std::sort(named.begin(), named.end(), [](const Named& a, const Named& b) {
    if (a.order != b.order) return a.order > b.order;
    if (a.time != b.time) return a.time > b.time;
    return a.path.filename() > b.path.filename();
  });
  int64_t kept = 0;
  for (const Named& n : named) {
    // One this game cannot read may be a later version's, or worth a look: it stays.
    if (!readable(n.path.string())) continue;
    if (kept++ < keep) continue;
    std::error_code ec;
    fs::remove(n.path, ec);
  }
}

std::vector<ReplayEntry> ListReplays(const std::string& folder) {
  std::vector<ReplayEntry> out;
  for (const bool kept : {false, true}) {
    const fs::path dir = kept ? fs::path(folder) / kKeptFolderName : fs::path(folder);
    for (const fs::path& p : replayFiles(dir)) {
      ReplayEntry e;
      e.path = p.string();
      e.order = ReplayNameOrder(p.filename().string());
      e.writtenAt = modified(p);
      e.kept = kept;
      e.readable = readable(e.path);
      out.push_back(std::move(e));
    }
  }
  std::sort(out.begin(), out.end(), [](const ReplayEntry& a, const ReplayEntry& b) {
    if (a.order != b.order) return a.order > b.order;
    if (a.writtenAt != b.writtenAt) return a.writtenAt > b.writtenAt;
    return a.path > b.path;
  });
  return out;
}

bool KeepReplay(const std::string& path, std::string& error) {
  const fs::path p(path);
  if (p.parent_path().filename() == kKeptFolderName) return true;  // kept already
  return moveInto(p, p.parent_path() / kKeptFolderName, error);
}

bool UnkeepReplay(const std::string& path, std::string& error) {
  const fs::path p(path);
  if (p.parent_path().filename() != kKeptFolderName) return true;  // not kept
  return moveInto(p, p.parent_path().parent_path(), error);
}

bool DeleteReplay(const std::string& path, std::string& error) {
  const fs::path p(path);
  if (!isReplayName(p) || !fs::is_regular_file(p)) {
    error = "\"" + Printable(path) + "\" is not a replay file";
    return false;
  }
  std::error_code ec;
  if (!fs::remove(p, ec)) {
    error = "cannot delete \"" + Printable(path) + "\": " + ec.message();
    return false;
  }
  return true;
}
