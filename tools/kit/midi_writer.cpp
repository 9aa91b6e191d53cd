// The standard MIDI file encoder of the kit.
#include "midi_writer.h"

#include <algorithm>

namespace kit {
namespace {

// Turns tracks of timed events into the bytes of a MIDI file. MidiTrack's methods append events
// with absolute ticks in whatever order the caller likes; encodeMidi then writes the header and a
// tempo track and passes each track through chunk, which sorts its own copy and stores the ticks
// as differences. Fixed-size numbers go out high byte first.
void put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 3; i >= 0; --i) b.push_back(uint8_t(v >> (8 * i)));
}

// Splits v into groups of seven bits, gathered lowest first and pushed in reverse; every byte but
// the last has its high bit set. 480 becomes 0x83 0x60. Five bytes are enough for 32 bits.
void putVarLen(std::vector<uint8_t>& b, uint32_t v) {
  uint8_t bytes[5];
  int n = 0;
  bytes[n++] = uint8_t(v & 0x7F);
  while ((v >>= 7) != 0) bytes[n++] = uint8_t((v & 0x7F) | 0x80);
  while (n > 0) b.push_back(bytes[--n]);
}

std::vector<uint8_t> chunk(std::vector<MidiEvent> events, const std::string& name) {
  // Note-offs (velocity 0 note-ons here) sort before other events of the same tick, so a
  // repeated note is not cut by its own release.
  auto rank = [](const MidiEvent& e) {
    bool off = (e.data[0] & 0xF0) == 0x90 && e.data.size() == 3 && e.data[2] == 0;
    return off ? 0 : 1;
  };
  // Stable, so events of equal tick and rank keep the order they were added in, such as a program
  // change before its controls.
  std::stable_sort(events.begin(), events.end(), [&](const MidiEvent& a, const MidiEvent& b) {
    if (a.tick != b.tick) return a.tick < b.tick;
    return rank(a) < rank(b);
  });
  std::vector<uint8_t> body;
  if (!name.empty()) {
    body.push_back(0);
    body.insert(body.end(), {0xFF, 0x03});
    putVarLen(body, uint32_t(name.size()));
    body.insert(body.end(), name.begin(), name.end());
  }
  uint32_t now = 0;
  for (const MidiEvent& e : events) {
    // The sort above keeps this unsigned difference from wrapping below zero.
    putVarLen(body, e.tick - now);
    now = e.tick;
    body.insert(body.end(), e.data.begin(), e.data.end());
  }
  body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
  std::vector<uint8_t> out = {'M', 'T', 'r', 'k'};
  put32(out, uint32_t(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

}  // namespace

void MidiTrack::program(uint32_t tick, int channel, int instrument) {
  events.push_back({tick, {uint8_t(0xC0 | channel), uint8_t(instrument)}});
}

void MidiTrack::control(uint32_t tick, int channel, int controller, int value) {
  events.push_back({tick, {uint8_t(0xB0 | channel), uint8_t(controller), uint8_t(value)}});
}

void MidiTrack::note(uint32_t tick, uint32_t length, int channel, int key, int velocity) {
  if (key < 0 || key > 127) return;
  events.push_back({tick, {uint8_t(0x90 | channel), uint8_t(key), uint8_t(velocity)}});
  // The release is a note-on with velocity 0, the form that rank in chunk looks for.
  events.push_back({tick + length, {uint8_t(0x90 | channel), uint8_t(key), 0}});
}

std::vector<uint8_t> encodeMidi(int beatsPerMinute, const std::vector<MidiTrack>& tracks) {
  std::vector<uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
  // One more than the given tracks, for the tempo track.
  uint16_t count = uint16_t(tracks.size() + 1);
  out.push_back(uint8_t(count >> 8));
  out.push_back(uint8_t(count));
  out.push_back(uint8_t(kTicksPerBeat >> 8));
  out.push_back(uint8_t(kTicksPerBeat & 0xFF));
  // Microseconds per beat, rounded down: 120 gives 500000. It must fit the three bytes below, so
  // the tempo has to be at least 4.
  uint32_t usPerBeat = uint32_t(60000000 / beatsPerMinute);
  std::vector<MidiEvent> tempo = {
      {0, {0xFF, 0x51, 0x03, uint8_t(usPerBeat >> 16), uint8_t(usPerBeat >> 8), uint8_t(usPerBeat)}},
      {0, {0xFF, 0x58, 0x04, 4, 2, 24, 8}}};
  auto t = chunk(tempo, "Vantorel");
  out.insert(out.end(), t.begin(), t.end());
  for (const MidiTrack& track : tracks) {
    auto c = chunk(track.events, track.name);
    out.insert(out.end(), c.begin(), c.end());
  }
  return out;
}

}  // namespace kit
