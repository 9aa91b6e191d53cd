// Music over the backend's MIDI player.
#include "audio/music.h"

#include <cstring>
#include <string>

#include "platform/backend.h"
#include "platform/paths.h"
#include "shell/content_failure.h"
#include "shell/error_log.h"

// Keeps one piece of music at a time in the shared music record and drives the backend's player
// from it. DMInit opens the player and sets the flags that the other calls test. DMStartMusic
// loads through DMLoadSegment and stores the handle in music.segment, which DMStopMusic and
// DMShutdown release and set back to 0, so no piece is given back twice.
Music music = {};
bool& musicDisabled = music.musicDisabled;

namespace {

// MIDI file names are limited as the player's loader limits them.
constexpr size_t kMaxMusicPath = 259;

bool fail(const char* what) {
  LogError("DMInit Returned:");
  LogError(what);
  return false;
}

}  // namespace

bool DMInit() {
  if (!platform::backend().openMusic()) {
    music.musicDisabled = true;
    return fail("Performance::Init Failed.");
  }
  music.performance = true;
  music.loader = true;
  music.musicDisabled = false;
  return true;
}

void DMShutdown() {
  // After a failed DMInit or an earlier shutdown loader is false, so calling this again does
  // nothing.
  if (!music.loader) return;
  if (music.performance) {
    platform::backend().stopMusic();
    if (music.segment != 0) {
      platform::backend().releaseMusic(music.segment);
      music.segment = 0;
    }
    music.performance = false;
  }
  music.loader = false;
}

uint32_t DMLoadSegment(const char* path) {
  // The limit applies to the path as given, before it is resolved: 259 bytes pass, 260 give 0.
  if (music.musicDisabled || std::strlen(path) > kMaxMusicPath) return 0;
  return platform::backend().loadMusic(platform::resolvePath(path).c_str());
}

bool DMStartMusic(const char* path, int32_t repeats) {
  if (music.musicDisabled) return true;
  uint32_t piece = DMLoadSegment(path);
  if (piece == 0) {
    fail("Create Segment Failed.");
    // The piece that would not load, for the log and the screens.
    LogError(path);
    NoteLoaderFailure(path);
    return false;
  }
  // The new piece replaces the one playing, whichever screen started that one.
  uint32_t previous = music.segment;
  // Stored before playing, so a piece that fails to play is still released by a later start, stop
  // or shutdown.
  music.segment = piece;
  bool played = platform::backend().playMusic(piece, repeats);
  // If the loader hands back the handle already current, releasing it would take away the piece
  // just started.
  if (previous != 0 && previous != piece) platform::backend().releaseMusic(previous);
  if (!played) return fail("Play Segment Failed.");
  return true;
}

bool DMStopMusic() {
  if (music.musicDisabled) return true;
  // On failure the handle stays in music.segment, so a later call can still release the piece.
  if (!platform::backend().stopMusic()) return fail("Stop Segment Failed.");
  if (music.segment != 0) {
    platform::backend().releaseMusic(music.segment);
    music.segment = 0;
  }
  return true;
}

const char* BattleMusic(const char* firstBgm, const char* secondBgm) {
  if (std::strcmp(secondBgm, "undefined") != 0) return secondBgm;
  if (std::strcmp(firstBgm, "undefined") != 0) return firstBgm;
  return nullptr;
}
