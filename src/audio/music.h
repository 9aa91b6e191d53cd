// Music: standard MIDI files, one piece at a time, started and stopped by the screens.
#pragma once

#include <cstdint>

struct Music {
  bool performance;  // the player was opened
  bool loader;       // pieces can be loaded
  uint32_t segment;  // the current piece, 0 when none
  bool musicDisabled;
};

extern Music music;
// Set when music could not be started: no music operation is attempted then.
extern bool& musicDisabled;

constexpr int32_t kBattleMusicRepeats = 100;

// Program entry, once after sound: true when music can be played.
bool DMInit();
// Program end: stops and releases the music.
void DMShutdown();
// A MIDI file (Windows-style path) loaded as a piece; 0 when it cannot be.
uint32_t DMLoadSegment(const char* path);
// Screens on start: plays a piece 1 + repeats times in place of whatever plays. False after
// logging when it cannot be loaded or played; true without doing anything when music is off.
bool DMStartMusic(const char* path, int32_t repeats);
// Screens on a normal end: stops the music and gives the piece back. False after logging.
bool DMStopMusic();
// Battle and training: the piece of the second fighter, else the first's, else none (null).
const char* BattleMusic(const char* firstBgm, const char* secondBgm);
