// Recording battles into replay files.
#include "replay/replay_record.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>

#include "content/content_manifest.h"
#include "platform/paths.h"
#include "shell/user_files.h"

namespace fs = std::filesystem;

const char* const kGameVersion = "vantorel 0.19";
ReplaySettings replaySettings;

namespace {

constexpr const char* kReplaysName = "replays";
constexpr const char* kReplayExtension = ".vrp";
constexpr size_t kNamedDifferences = 8;  // a refusal names this many, then counts the rest


// Version 1 replays: the group a content file belongs to: a fighter's folder, the sparks, the
// gauges, or the file.
std::string groupOf(const std::string& path) {
  const size_t slash = path.find('/');
  if (slash == std::string::npos) return path;
  std::string top = path.substr(0, slash);
  std::transform(top.begin(), top.end(), top.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  if (top == "chars") {
    const size_t next = path.find('/', slash + 1);
    return next == std::string::npos ? path : path.substr(0, next);
  }
  if (top == "effects" || top == "face") return top;
  return path;
}


}  // namespace

std::string ReplayFolder() {
  return WritableFolder(kReplaysName);
}

std::vector<ContentGroup> LegacyContentGroups(uint64_t since) {
  std::map<std::string, std::vector<std::string>> groups;
  for (const platform::OpenedFile& f : platform::filesOpenedForReading()) {
    if (IsPlayerFile(f.path)) continue;
    const std::string group = groupOf(f.path);
    if (f.order > since || group == "effects" || group == "face") groups[group].push_back(f.path);
  }
  std::vector<ContentGroup> out;
  for (auto& [name, files] : groups) {
    std::sort(files.begin(), files.end());
    uint64_t h = kFnvStart;
    for (const std::string& path : files) {
      h = FnvMix(h, path.data(), path.size() + 1);
      if (!FnvMixFile(platform::readPath(path.c_str()), h)) h = FnvMix(h, "missing", 7);
    }
    out.push_back({name, h});
  }
  return out;
}

std::vector<std::string> ReplayContentDifferences(const ReplayHeader& header, uint64_t since) {
  std::vector<std::string> out;
  if (header.version != 1) {
    out = ManifestDifferences(header.manifest, FightManifest(since));
  } else {
    std::vector<ContentGroup> recorded;
    for (const ContentGroup& g : header.groups)
      if (!IsPlayerFile(g.name)) recorded.push_back(g);
    out = ContentDifferences(recorded, LegacyContentGroups(since));
  }
  if (out.size() > kNamedDifferences) {
    const size_t more = out.size() - kNamedDifferences;
    out.resize(kNamedDifferences);
    out.push_back("and " + std::to_string(more) + " more");
  }
  return out;
}

bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes,
                         std::string& error) {
  const std::string temporary = path + ".part";
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (f == nullptr) {
    error = "cannot write " + temporary;
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const bool closed = std::fclose(f) == 0;
  std::error_code ec;
  if (!written || !closed) {
    fs::remove(temporary, ec);
    error = "cannot write " + temporary;
    return false;
  }
  fs::rename(temporary, path, ec);
  if (ec) {
    fs::remove(temporary, ec);
    error = "cannot rename " + temporary + " to " + path;
    return false;
  }
  return true;
}

void ReplayRecorder::Begin(int32_t character1, int32_t character2, int32_t humans,
                           const Random& random, uint64_t since, int64_t date) {
  replay_ = {};
  ReplayHeader& h = replay_.header;
  h.gameVersion = kGameVersion;
  h.manifest = FightManifest(since);
  h.character1 = character1;
  h.character2 = character2;
  h.humans = humans;
  h.random = random;
  h.date = date != 0 ? date : int64_t(std::time(nullptr));
  h.mode = replaySettings.mode;
  active_ = true;
}

void ReplayRecorder::SetComputer(const ComputerChoices& left, const ComputerChoices& right) {
  replay_.header.computer[0] = left;
  replay_.header.computer[1] = right;
}

void ReplayRecorder::Frame(const FrameInput& input, const BattleState& state) {
  if (!active_ || replay_.frames >= kReplayMaxFrames) return;
  replay_.Add(input);
  ReplayHeader& h = replay_.header;
  h.life1 = state.warriors[0].status.life;
  h.life2 = state.warriors[1].status.life;
  const bool won = state.phase == BattlePhase::Wins || state.phase == BattlePhase::End;
  h.end = !won                ? ReplayEnd::Unfinished
          : h.life1 > h.life2 ? ReplayEnd::LeftWon
          : h.life2 > h.life1 ? ReplayEnd::RightWon
                              : ReplayEnd::Draw;
  if (replay_.frames % kReplayCheckEvery == 0) {
    replay_.checks.push_back({replay_.frames, BattleChecksum(state)});
  } else {
    std::memcpy(static_cast<void*>(&last_), &state, sizeof last_);
  }
}

bool ReplayRecorder::Finish(std::string& error) {
  if (!active_) return true;
  active_ = false;
  if (replay_.frames == 0) return true;
  if (replay_.checks.empty() || replay_.checks.back().frame != replay_.frames)
    replay_.checks.push_back({replay_.frames, BattleChecksum(last_)});
  std::string path;
  if (replaySettings.target == ReplaySettings::Target::File) {
    path = replaySettings.file;
  } else if (replaySettings.target == ReplaySettings::Target::Folder) {
    const std::string folder = ReplayFolder();
    if (folder.empty()) {
      error = "no writable folder for replays";
      return false;
    }
    char stamp[32];
    const std::time_t t = std::time_t(replay_.header.date);
    std::tm utc = {};
    gmtime_r(&t, &utc);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    const std::string base = (fs::path(folder) / stamp).string() + "-" +
                             std::to_string(replay_.header.character1) + "-" +
                             std::to_string(replay_.header.character2);
    path = base + kReplayExtension;
    for (int n = 2; fs::exists(path) && n < 1000; ++n)
      path = base + "-" + std::to_string(n) + kReplayExtension;
  } else {
    return true;
  }
  if (!WriteFileAtomically(path, EncodeReplay(replay_), error)) return false;
  if (replaySettings.target == ReplaySettings::Target::Folder)
    PruneReplays(fs::path(path).parent_path().string(), replaySettings.keep);
  return true;
}

void PruneReplays(const std::string& folder, int32_t keep) {
  std::vector<fs::path> replays;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
    if (e.is_regular_file(ec) && e.path().extension() == kReplayExtension)
      replays.push_back(e.path());
  if (int64_t(replays.size()) <= keep) return;
  // Names begin with the date and time, so the oldest sort first.
  std::sort(replays.begin(), replays.end());
  for (size_t i = 0; i + size_t(std::max(keep, 0)) < replays.size(); ++i)
    fs::remove(replays[i], ec);
}
