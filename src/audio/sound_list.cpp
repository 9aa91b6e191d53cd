// Reading sound list files: names up to "=end=", then cues each ended by -1, then a final -1.
#include "audio/sound_list.h"

#include <cstring>
#include <string>

#include "input/keyboard.h"
#include "shell/error_log.h"
#include "shell/token_reader.h"

namespace {

constexpr const char* kEndOfNames = "=end=";
constexpr int32_t kEndOfList = -1;

// Logs why a file cannot be read further; always false.
bool refuse(const char* path, const char* problem) {
  LogFileProblem(path, problem);
  return false;
}

bool refuse(const char* path, ReadResult result) {
  return refuse(path, describeReadResult(result));
}

}  // namespace

void ClearSoundList(SoundList& list) {
  list.count = 0;
  for (SoundCue& cue : list.cues) cue.soundCount = 0;
  list.cueCount = 0;
}

bool Get_SFX(SoundList& list, const char* path) {
  ClearSoundList(list);
  TokenReader in(path);
  if (!in.isOpen()) {
    LogError("Get .SFX file returned:");
    LogError("Couldn't open SFX file:");
    LogError(path);
    return false;
  }

  char name[kSoundNameBytes];
  in.expect("a wave file or =end=");
  ReadResult r = in.token(name, sizeof name);
  while (r != ReadResult::Ok || std::strcmp(name, kEndOfNames) != 0) {
    if (r != ReadResult::Ok) return refuse(path, r);
    if (list.count == kMaxSoundNames) return refuse(path, "has more than 20 sound names");
    std::memcpy(list.names[list.count++], name, sizeof name);
    in.expect("a wave file or =end=");
    r = in.token(name, sizeof name);
    if (!EscapeUp()) return false;
  }

  int32_t animation = 0;
  in.expect("a cue's row or the -1 ending the cues");
  if ((r = in.integer(animation)) != ReadResult::Ok) return refuse(path, r);
  while (animation != kEndOfList) {
    if (list.cueCount == kMaxSoundCues) return refuse(path, "has more than 40 sound cues");
    SoundCue& cue = list.cues[list.cueCount];
    cue.animation = animation;
    int32_t number = 0;
    in.record("cue", list.cueCount + 1);
    in.expect("the cue's position");
    if ((r = in.integer(cue.position)) != ReadResult::Ok) return refuse(path, r);
    in.expect("a sound number");
    if ((r = in.integer(number)) != ReadResult::Ok) return refuse(path, r);
    bool outside = false;
    while (number != kEndOfList) {
      if (cue.soundCount == kMaxCueSounds) return refuse(path, "has more than 5 sounds in a cue");
      // Sound numbers index the fighter's 20 sound buffers when the cue plays.
      if (number < 0 || number >= kMaxSoundNames) outside = true;
      cue.sounds[cue.soundCount++] = number;
      in.expect("a sound number or the -1 ending the cue");
      if ((r = in.integer(number)) != ReadResult::Ok) return refuse(path, r);
      if (!EscapeUp()) return false;
    }
    // A cue that cannot play is an author's mistake: it is reported, and kept without sounds so
    // it still marks its frame (only the first cue of a frame counts) while the rest of the
    // list, and the fighter, go on.
    auto where = [&cue] {
      return "row " + std::to_string(cue.animation) + " position " + std::to_string(cue.position);
    };
    if (outside) {
      LogFileProblem(path, ("has a sound number outside 0 to 19 in the cue of " + where() +
                            ", which plays nothing")
                               .c_str());
      cue.soundCount = 0;
    } else if (cue.soundCount == 0) {
      LogFileProblem(path,
                     ("has a cue with no sound at " + where() + ", which plays nothing").c_str());
    }
    ++list.cueCount;
    in.record(nullptr, 0);
    in.expect("a cue's row or the -1 ending the cues");
    if ((r = in.integer(animation)) != ReadResult::Ok) return refuse(path, r);
    if (!EscapeUp()) return false;
  }
  return true;
}
