// A fighter's sound list: its wave files and the animation frames at which they sound.
#pragma once

#include <cstdint>

constexpr int32_t kMaxSoundNames = 20;
constexpr int32_t kSoundNameBytes = 50;  // 49 characters and the terminator
constexpr int32_t kMaxSoundCues = 40;
constexpr int32_t kMaxCueSounds = 5;

// When a fighter shows position of animation, one of its sounds plays.
struct SoundCue {
  int32_t animation;
  int32_t position;
  int32_t sounds[kMaxCueSounds];  // sound numbers; the ones in use come first
  int32_t soundCount;
};

struct SoundList {
  char names[kMaxSoundNames][kSoundNameBytes];  // wave paths; a name's index is its sound number
  int32_t count;
  SoundCue cues[kMaxSoundCues];
  int32_t cueCount;
};

// Fighter loads whose identity names no sounds: no names and no cues (the rest left as is).
void ClearSoundList(SoundList& list);
// Fighter loads and form changes: fills list from a sound list file; true when the file was
// read to its final -1. False when it cannot be opened, when Escape is held (or the keyboard
// fails) between items, or when it breaks a rule of the format (one line says which).
bool Get_SFX(SoundList& list, const char* path);
