// Making a clip: the recorded battle stepped headless, its pictures and sound calls taken as
// they come and encoded.
#include "replay/clip_export.h"

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>

#include "audio/music.h"
#include "battle/battle_state.h"
#include "battle/fight.h"
#include "replay/clip_encoder.h"
#include "platform/sdl/mixer_format.h"
#include "replay/clip_mix.h"
#include "replay/replay_play.h"
#include "replay/replay_record.h"
#include "shell/frame_pacing.h"
#include "shell/error_log.h"
#include "shell/program.h"

namespace fs = std::filesystem;

uint32_t ClipFrameAt(double seconds) {
  if (!(seconds > 0)) return 0;
  return uint32_t(std::lround(seconds * 1000.0 / kFrameMs));
}

double ReplaySeconds(const Replay& replay) { return double(replay.frames) * kFrameMs / 1000.0; }

namespace {

// The clip's file while it is written: hidden beside its name, unique to this process.
std::string partPath(const std::string& path) {
  const fs::path p(path);
  return (p.parent_path() / ("." + p.filename().string() + "." + std::to_string(::getpid()) + ".part"))
      .string();
}

}  // namespace

ClipResult ExportClip(const Replay& replay, const ClipRequest& request,
                      platform::HeadlessBackend& backend, FightKeep& keep, std::string& error) {
  const std::string container = ClipContainer(request.path);
  if (container.empty()) {
    error = "\"" + request.path + "\": a clip is a .webm or .mp4 file";
    return ClipResult::Failed;
  }
  const uint32_t to = std::min(request.to, replay.frames);
  if (request.from >= to) {
    error = "the clip has no frames";
    return ClipResult::Failed;
  }
  auto fight = std::make_unique<Fight>();
  ClipMixer mixer(request.soundVolume, request.musicVolume);
  uint32_t stepped = 0;
  std::string mixError;
  // Every sound call of a step sounds when the step's picture shows: at the step's start.
  backend.onAudio = [&](const platform::AudioCall& call) {
    if (mixError.empty()) mixer.apply(call, ClipSampleAt(stepped), mixError);
  };
  const bool drew = keep.draw, captured = backend.capturePictures;
  keep.draw = true;
  backend.capturePictures = true;
  const std::string part = partPath(request.path);
  ClipEncoder encoder;
  bool opened = false;
  auto finish = [&](ClipResult result) {
    backend.onAudio = nullptr;
    keep.draw = drew;
    backend.capturePictures = captured;
    DMStopMusic();
    fight->Release();
    keep.inView = nullptr;
    if (opened && result != ClipResult::Made) {
      std::error_code ec;
      fs::remove(part, ec);
    }
    return result;
  };

  if (!StartReplayFight(replay, keep, *fight, error)) return finish(ClipResult::Refused);
  ClipEncoder::Settings settings;
  settings.container = container;
  settings.scale = std::clamp(request.scale, 1, kClipMaxScale);
  settings.frameMs = int32_t(kFrameMs);
  settings.sampleRate = platform::kMixRate;
  opened = true;
  if (!encoder.open(part, settings, error)) return finish(ClipResult::Failed);
  fight->StartMusic();
  keep.inView = &fight->state;

  const std::vector<FrameInput> inputs = replay.Inputs();
  const uint64_t soundFrom = ClipSampleAt(request.from);
  const uint64_t soundTo = ClipSampleAt(to);
  std::vector<int16_t> mixed;  // from the mixer's start, what has not gone to the encoder yet
  uint64_t mixedStart = 0;     // the sample frame mixed[0] is
  auto passSound = [&](uint64_t until) -> bool {
    mixer.mixUntil(until, mixed);
    const uint64_t end = std::min(mixedStart + mixed.size() / 2, soundTo);
    const uint64_t begin = std::max(mixedStart, soundFrom);
    if (end > begin && !encoder.addSound(&mixed[size_t(begin - mixedStart) * 2], size_t(end - begin), error))
      return false;
    const uint64_t drop = mixed.size() / 2;
    mixed.clear();
    mixedStart += drop;
    return true;
  };

  ReplayChecks checks(replay);
  bool more = true;
  while (stepped < to && more) {
    more = StepRecordedFrame(*fight, inputs[stepped], true);
    ++stepped;
    // The frame's time passes as in the viewer, so sounds run out as they would.
    backend.advance(kFrameMs);
    if (!checks.matches(fight->state, stepped)) {
      error = "the replay went another way from frame " + std::to_string(stepped);
      return finish(ClipResult::Differs);
    }
    if (!mixError.empty()) {
      error = mixError;
      return finish(ClipResult::Failed);
    }
    if (stepped <= request.from) continue;
    if (!ShowRecordedFrame(*fight, keep, "", TextFont{}, error)) return finish(ClipResult::Failed);
    const platform::Frame& picture = backend.lastFrame();
    if (picture.width != settings.width || picture.height != settings.height) {
      error = "the battle's picture is " + std::to_string(picture.width) + "x" +
              std::to_string(picture.height);
      return finish(ClipResult::Failed);
    }
    if (!encoder.addPicture(picture.pixels.data(), error) || !passSound(ClipSampleAt(stepped)))
      return finish(ClipResult::Failed);
    if (request.progress) request.progress(stepped - request.from, to - request.from);
  }
  // The sound of the last picture, to its end (the mixer mixes whole blocks).
  if (!passSound(soundTo + platform::kMixBlockFrames) || !encoder.finish(error))
    return finish(ClipResult::Failed);
  std::error_code ec;
  fs::rename(part, request.path, ec);
  if (ec) {
    error = "cannot write \"" + request.path + "\": " + ec.message();
    return finish(ClipResult::Failed);
  }
  return finish(ClipResult::Made);
}

ClipJob::~ClipJob() {
  bool made = false;
  if (running()) finished(true, made);
}

bool ClipJob::start(const Replay& replay, uint32_t from, uint32_t to, const std::string& folder,
                    std::string& error) {
  if (running()) {
    error = "a clip is being made";
    return false;
  }
  if (folder.empty()) {
    error = "there is no folder to write clips in";
    return false;
  }
  char stamp[32] = "clip";
  const std::time_t now = std::time(nullptr);
  std::tm local{};  // UTC, as the replays are named
  if (gmtime_r(&now, &local) != nullptr)
    std::strftime(stamp, sizeof stamp, "clip-%Y%m%d-%H%M%S", &local);
  // Two clips in one second are told apart by a number.
  path_ = (fs::path(folder) / (std::string(stamp) + ".mp4")).string();
  std::error_code ec;
  for (int n = 2; fs::exists(path_, ec) && n < 100; ++n)
    path_ = (fs::path(folder) / (std::string(stamp) + "-" + std::to_string(n) + ".mp4")).string();
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    error = "the clip could not be started";
    return false;
  }
  if (pid == 0) {
    // The child: the fight again from its start on a backend of its own, the game's window and
    // devices left alone (they are the parent's).
    static platform::HeadlessBackend backend;
    platform::installBackend(&backend);
    // The MIDI player loads its soundfont with OpenMP, whose thread pool did not come through
    // the fork: the child's OpenMP runs on the thread it has.
    using SetThreads = void (*)(int);
    if (auto set = reinterpret_cast<SetThreads>(::dlsym(RTLD_DEFAULT, "omp_set_num_threads")))
      set(1);
    static FightKeep keep;
    keep.draw = true;
    std::string why;
    ClipRequest request;
    request.path = path_;
    request.from = from;
    request.to = to;
    const bool made = StartUp(false) &&
                      ExportClip(replay, request, backend, keep, why) == ClipResult::Made;
    if (!made) std::fprintf(stderr, "vantorel: the clip could not be made: %s\n", why.c_str());
    std::_Exit(made ? 0 : 1);
  }
  pid_ = int(pid);
  return true;
}

bool ClipJob::finished(bool wait, bool& made) {
  if (!running()) return false;
  int status = 0;
  const pid_t r = ::waitpid(pid_t(pid_), &status, wait ? 0 : WNOHANG);
  if (r == 0) return false;
  pid_ = -1;
  made = r > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return true;
}

void InstallReplayClips() {
  static ClipJob job;
  replayClips.start = [](const Replay& replay, uint32_t from, uint32_t to, std::string& line) {
    std::string why;
    if (job.running()) {
      line = kClipTexts[kClipMaking];
      return true;
    }
    if (!job.start(replay, from, to, ReplayFolder(), why)) {
      LogError(("The clip could not be started: " + why).c_str());
      line = kClipTexts[kClipNotStarted];
      return false;
    }
    line = kClipTexts[kClipMaking];
    return true;
  };
  replayClips.poll = [](bool wait) -> std::string {
    bool made = false;
    if (!job.finished(wait, made)) return "";
    return kClipTexts[made ? kClipSaved : kClipFailed];
  };
}
