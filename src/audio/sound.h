// The sound device, loading wave files into sound buffers, and playing them.
#pragma once

#include <cstdint>

#include "platform/sound_buffer.h"

struct Sound {
  bool directSound;    // the device is open
  bool primaryBuffer;  // the device's own output; nothing is done with it but opening
  bool soundDisabled;  // the device could not be started: every sound operation does nothing
};

// The one sound device of the program.
extern Sound sound;
// Start-up and every user of sounds test this first.
extern bool& soundDisabled;

// Program entry, once after the keyboard: true when sound is available.
bool DSInit();
// Forgets the primary buffer and the device; the program's normal end does not call it.
void DSShutdown();
// Sound banks and character select: a wave file as a new buffer owned by the caller (given up
// with Release); none after logging why, or silently when sound is disabled.
platform::SoundBuffer* DSLoadWave(const char* path);
// Sound cues and character select: plays a buffer from its start, restarting it when it is
// still playing. True when started or nothing was to be done (sound disabled, no buffer);
// false after logging the failure.
bool DSPlayWave(platform::SoundBuffer* buffer, uint32_t reserved, uint32_t priority,
                uint32_t flags);
// The pause freeze and the battle and training menus: every sound effect holds where it is
// while paused and goes on from there once resumed (music plays on). Nothing when sound is
// disabled.
void DSPauseSounds(bool paused);
