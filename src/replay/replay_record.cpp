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
#include "platform/safe_file.h"
#include "shell/user_files.h"

namespace fs = std::filesystem;

// Gathers a battle's inputs and checksums in memory as it is fought, stores them once it ends, and
// compares the content a replay was made from with the files read here. Begin arms a recorder and
// publishes it through the file-wide running pointer, Frame extends its replay, and Finish disarms
// it, encodes the whole and sends it where replaySettings points. FinishRunningReplay reaches that
// same Finish from code that holds no recorder, so the pointer must never outlast the object.
const char* const kGameVersion = "vantorel 0.19";
ReplaySettings replaySettings;

namespace {

constexpr const char* kReplaysName = "replays";
constexpr size_t kNamedDifferences = 8;  // a refusal names this many, then counts the rest


// Version 1 replays: the group a content file belongs to: a fighter's folder, the sparks, the
// gauges, or the file.
std::string groupOf(const std::string& path) {
  // The first folder is lower-cased for the comparison only: "Chars/Taldo/a.bin" gives
  // "Chars/Taldo" with its case kept, while "Effects/x" gives "effects". A file directly in chars,
  // or in another folder, is a group of its own.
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
    // Files opened up to since are left out, except the two shared groups, which count whenever
    // they were opened.
    if (f.order > since || group == "effects" || group == "face") groups[group].push_back(f.path);
  }
  std::vector<ContentGroup> out;
  for (auto& [name, files] : groups) {
    // Sorted so that the order in which files were opened cannot change the group's hash.
    std::sort(files.begin(), files.end());
    uint64_t h = kFnvStart;
    for (const std::string& path : files) {
      // The extra byte is the string's closing zero, which keeps a path apart from the bytes
      // hashed after it.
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
    // LegacyContentGroups skips player files, so recorded ones must go too or they would show up
    // as differences.
    for (const ContentGroup& g : header.groups)
      if (!IsPlayerFile(g.name)) recorded.push_back(g);
    out = ContentDifferences(recorded, LegacyContentGroups(since));
  }
  // The paths come from the replay's own bytes: shown only as printable text.
  for (std::string& line : out) line = Printable(line);
  if (out.size() > kNamedDifferences) {
    // With 48 differences, 8 lines stay and the ninth reads "and 40 more".
    const size_t more = out.size() - kNamedDifferences;
    out.resize(kNamedDifferences);
    out.push_back("and " + std::to_string(more) + " more");
  }
  return out;
}

namespace {
ReplayRecorder* running = nullptr;  // the recorder between Begin and Finish
}  // namespace

ReplayRecorder::~ReplayRecorder() {
  // Only its own registration is cleared, since a later Begin may have put another recorder there.
  // A recorder destroyed before Finish writes nothing.
  if (running == this) running = nullptr;
}

bool FinishRunningReplay(std::string& error) {
  return running == nullptr || running->Finish(error);
}

void ReplayRecorder::Begin(int32_t character1, int32_t character2, int32_t humans,
                           const Random& random, uint64_t since, int64_t date) {
  // Everything from an earlier battle is dropped, header included, which is why SetComputer and
  // SetMode only hold when called after this.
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
  running = this;
}

void ReplayRecorder::SetComputer(const ComputerChoices& left, const ComputerChoices& right) {
  replay_.header.computer[0] = left;
  replay_.header.computer[1] = right;
}

void ReplayRecorder::Frame(const FrameInput& input, const BattleState& state) {
  // Once the limit is reached the lives, the ending and the kept state freeze along with the
  // inputs, so they still describe the last frame recorded.
  if (!active_ || replay_.frames >= kReplayMaxFrames) return;
  replay_.Add(input);
  ReplayHeader& h = replay_.header;
  h.life1 = state.warriors[0].status.life;
  h.life2 = state.warriors[1].status.life;
  // Worked out afresh each frame, so the last one recorded decides. Lives of 40 and 0 give LeftWon
  // in the Wins or End phase but Unfinished before it, and equal lives there give Draw.
  const bool won = state.phase == BattlePhase::Wins || state.phase == BattlePhase::End;
  h.end = !won                ? ReplayEnd::Unfinished
          : h.life1 > h.life2 ? ReplayEnd::LeftWon
          : h.life2 > h.life1 ? ReplayEnd::RightWon
                              : ReplayEnd::Draw;
  if (replay_.frames % kReplayCheckEvery == 0) {
    replay_.checks.push_back({replay_.frames, BattleChecksum(state)});
  } else {
    // Needed only on frames without a checksum of their own, as Finish reads it just for those.
    std::memcpy(static_cast<void*>(&last_), &state, sizeof last_);
  }
}

bool ReplayRecorder::Finish(std::string& error) {
  if (!active_) return true;
  // Disarmed before anything is written, so a second call returns true without writing again, even
  // when the first one failed.
  active_ = false;
  if (running == this) running = nullptr;
  if (replay_.frames == 0) return true;
  // A battle shorter than the checksum interval has no checks yet, hence the test for empty before
  // back().
  if (replay_.checks.empty() || replay_.checks.back().frame != replay_.frames)
    replay_.checks.push_back({replay_.frames, BattleChecksum(last_)});
  const std::vector<uint8_t> bytes = EncodeReplay(replay_);
  if (replaySettings.target == ReplaySettings::Target::File) {
    // A file the user named: replaced whole, a link written through, anything else left alone.
    return platform::saveFile(replaySettings.file, std::string(bytes.begin(), bytes.end()),
                              error);
  }
  // With recording off the replay is discarded, and that counts as success.
  if (replaySettings.target != ReplaySettings::Target::Folder) return true;
  std::string folder = ReplayFolder();
  if (folder.empty()) {
    error = "no writable folder for replays";
    return false;
  }
  // Computer-only battles keep to their own folder and limit, so they never push a fight out.
  const bool demonstration = replay_.header.humans == 0;
  if (demonstration) {
    folder = (fs::path(folder) / kDemonstrationsFolderName).string();
    std::error_code ec;
    fs::create_directories(folder, ec);
  }
  std::string path;
  if (!WriteNewReplay(folder, replay_.header.date, replay_.header.character1,
                      replay_.header.character2, bytes, path, error))
    return false;
  // Reached only after the new replay is written, so a failed write removes no older one.
  PruneReplays(folder, demonstration ? kDemonstrationsKept : replaySettings.keep);
  return true;
}
