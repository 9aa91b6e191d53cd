// The music device.
#pragma once

// Set when music could not be started: no music operation is attempted then.
extern bool musicDisabled;

// Program entry, once after sound: true when music can be played.
bool DMInit();
// Program end: stops and releases the music.
void DMShutdown();
