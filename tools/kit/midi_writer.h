// Standard MIDI files (format 1) from lists of timed note and control events.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

constexpr int kTicksPerBeat = 480;

struct MidiEvent {
  uint32_t tick = 0;
  std::vector<uint8_t> data;  // status byte and its data bytes, or a full meta event
};

struct MidiTrack {
  std::string name;
  std::vector<MidiEvent> events;

  void program(uint32_t tick, int channel, int instrument);
  void control(uint32_t tick, int channel, int controller, int value);
  // A note from tick for length ticks.
  void note(uint32_t tick, uint32_t length, int channel, int key, int velocity);
};

// Encodes a tempo track (beats per minute, 4/4) followed by the given tracks. Events of a
// track are written in time order, note-offs before note-ons at the same tick.
std::vector<uint8_t> encodeMidi(int beatsPerMinute, const std::vector<MidiTrack>& tracks);

}  // namespace kit
