// A fight's sound track made without a sound device: the sounds and the music a headless run
// played, mixed block by block as the game's mixer mixes them (the music first, then each
// sound on its own channel in channel order with saturation, then the peak limiter over the
// block), the music rendered by FluidSynth with the soundfont the game's MIDI player uses.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "platform/peak_limiter.h"

// The first sample frame of the mix that a battle frame's sounds start at: frame n begins n
// frame times (14 ms each) after the fight's start, rounded to the nearest sample frame.
uint64_t ClipSampleAt(uint32_t frame);

class ClipMixer {
 public:
  // soundVolume and musicVolume are the game's percentages (0 to 100).
  explicit ClipMixer(int32_t soundVolume = 100, int32_t musicVolume = 100);
  ~ClipMixer();
  ClipMixer(const ClipMixer&) = delete;
  ClipMixer& operator=(const ClipMixer&) = delete;

  // A call the run made, taking effect at sample frame at (never before an earlier call's).
  // A sound takes effect at that very frame; a music piece starts or stops at the first block
  // from there, as the mixer picks the music up a block at a time. False with the reason in
  // error when a sound could not be converted or a piece not loaded.
  bool apply(const platform::AudioCall& call, uint64_t at, std::string& error);

  // Mixes the whole blocks that end at or before sample frame until (calls up to until must
  // have been applied) and appends their interleaved stereo samples to out.
  void mixUntil(uint64_t until, std::vector<int16_t>& out);
  // The sample frames mixed so far.
  uint64_t mixed() const { return mixed_; }

 private:
  struct Channel {
    std::vector<int16_t> samples;  // interleaved stereo, in the mixer's format
    size_t position = 0;           // the next sample frame
    bool live = false;             // made and not released
    bool active = false;           // playing (or held by a stop): the mixer's channel is busy
    bool stopped = false;          // held by a stop
  };
  struct Pending {
    platform::AudioCall call;
    uint64_t at;
    std::vector<int16_t> samples;  // a made sound's, converted when the call came
    std::string path;              // a loaded piece's
  };
  struct Music;

  void mixBlock();
  void carryOut(Pending& p);
  void mixChannels(size_t from, size_t to);

  int32_t soundLevel_;
  float musicGain_;
  platform::PeakLimiter limiter_;
  std::vector<Channel> channels_;  // handle - 1
  bool paused_ = false;
  std::vector<Pending> pending_;
  std::vector<std::string> pieces_;  // loaded pieces' paths, handle - 1
  std::unique_ptr<Music> music_;
  std::vector<int16_t> block_;
  uint64_t mixed_ = 0;
};
