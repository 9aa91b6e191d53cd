// The sound device.
#pragma once

// Set when the sound device could not be started: every sound operation then does nothing.
extern bool soundDisabled;

// Program entry, once after the keyboard: true when sound is available.
bool DSInit();
