// The offline mix of a fight's sound.
#include "replay/clip_mix.h"

#include <fluidsynth.h>

#include <algorithm>
#include <climits>

#include "platform/sdl/mixer_format.h"
#include "shell/frame_pacing.h"

namespace {

using platform::AudioCall;
using platform::kMixBlockFrames;
using platform::kMixChannels;
using platform::kMixRate;

// The mixer's full volume, and a sample at a volume as the mixer scales it.
constexpr int32_t kFullVolume = 128;

// Sums past the 16-bit range stop at its ends instead of wrapping round: 30000 + 10000 gives
// 32767, not a negative sample.
int16_t saturate(int32_t v) { return int16_t(std::clamp(v, int32_t(INT16_MIN), int32_t(INT16_MAX))); }

}  // namespace

// Worked out from frame 0 each time and rounded to the nearest sample, so rounding errors don't
// add up over a long clip. With 14 ms frames at 44100 Hz, frame 1 falls on 617 (617.4) and frame 2
// on 1235 (1234.8).
uint64_t ClipSampleAt(uint32_t frame) {
  return (uint64_t(frame) * kFrameMs * uint64_t(kMixRate) + 500) / 1000;
}

// FluidSynth playing one piece, as the game's MIDI player sets it up.
struct ClipMixer::Music {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  fluid_player_t* player = nullptr;
  // The player uses the synth and the synth uses the settings, so they go in that order. The null
  // checks let a half-built Music be dropped when a step of MusicPlay fails.
  ~Music() {
    if (player != nullptr) delete_fluid_player(player);
    if (synth != nullptr) delete_fluid_synth(synth);
    if (settings != nullptr) delete_fluid_settings(settings);
  }
  bool playing() const { return fluid_player_get_status(player) == FLUID_PLAYER_PLAYING; }
};

// Percentages become steps of 128 by whole-number division, so 50 gives 64 and 33 gives 42.
ClipMixer::ClipMixer(int32_t soundVolume, int32_t musicVolume)
    : soundLevel_(std::clamp(soundVolume, 0, 100) * kFullVolume / 100),
      musicGain_(float(std::clamp(musicVolume, 0, 100) * kFullVolume / 100 *
                       platform::kMidiFullGain / kFullVolume)),
      limiter_(kMixRate, kMixChannels),
      block_(size_t(kMixBlockFrames) * kMixChannels) {}

ClipMixer::~ClipMixer() = default;

// Queues the call for mixBlock with its own copies of the sound and path, so the caller's pointers
// aren't needed later. Calls must come in time order, as mixBlock takes them from the front and
// stops at the first that isn't due. A time already mixed is moved up to the next block's start.
bool ClipMixer::apply(const AudioCall& call, uint64_t at, std::string& error) {
  Pending p{call, std::max(at, mixed_), {}, {}};
  if (call.kind == AudioCall::Kind::SoundMade) {
    std::vector<uint8_t> bytes;
    if (call.format == nullptr ||
        !platform::ConvertSoundForMix(*call.format, call.pcm, call.bytes, kMixRate, kMixChannels,
                                      bytes)) {
      error = "a sound could not be converted for the mix";
      return false;
    }
    p.samples.resize(bytes.size() / sizeof(int16_t));
    std::copy(bytes.begin(), bytes.begin() + std::ptrdiff_t(p.samples.size() * sizeof(int16_t)),
              reinterpret_cast<uint8_t*>(p.samples.data()));
  }
  if (call.kind == AudioCall::Kind::MusicLoad && call.path != nullptr) p.path = call.path;
  p.call.format = nullptr;
  p.call.pcm = nullptr;
  p.call.path = nullptr;
  pending_.push_back(std::move(p));
  return true;
}

void ClipMixer::carryOut(Pending& p) {
  const uint32_t h = p.call.handle;
  // Handles count from 1; c is null for 0, for a handle never made and for a released one.
  Channel* c = h > 0 && h <= channels_.size() && channels_[h - 1].live ? &channels_[h - 1] : nullptr;
  switch (p.call.kind) {
    case AudioCall::Kind::SoundMade:
      if (h == 0) break;
      if (channels_.size() < h) channels_.resize(h);
      // The resize may have moved the channels, so c must not be used here.
      channels_[h - 1] = Channel{std::move(p.samples), 0, true, false, false};
      break;
    case AudioCall::Kind::SoundPlay:
      if (c == nullptr) break;
      // A stopped sound goes on from where it was held; a busy one plays on; else it starts.
      if (c->stopped) {
        c->stopped = false;
        if (c->active) break;
      }
      if (c->active || c->samples.empty()) break;
      c->active = true;
      c->position = 0;
      break;
    case AudioCall::Kind::SoundStop:
      // The sound stays active and keeps its position, which is how a later SoundPlay knows to go
      // on from there.
      if (c != nullptr && c->active && !c->stopped) c->stopped = true;
      break;
    case AudioCall::Kind::SoundRewind:
      if (c != nullptr) {
        // A playing sound goes on from its beginning; a held one is let go, and stays silent until
        // played again.
        const bool playing = c->active && !c->stopped;
        c->stopped = false;
        c->active = playing;
        c->position = 0;
      }
      break;
    case AudioCall::Kind::SoundRelease:
      if (c != nullptr) *c = Channel{};
      break;
    case AudioCall::Kind::SoundsPause:
      paused_ = true;
      break;
    case AudioCall::Kind::SoundsResume:
      paused_ = false;
      break;
    case AudioCall::Kind::MusicLoad:
      if (h == 0) break;
      if (pieces_.size() < h) pieces_.resize(h);
      pieces_[h - 1] = p.path;
      break;
    case AudioCall::Kind::MusicPlay: {
      // The old piece ends even if the new one can't start: each break below leaves music_ empty
      // and frees what m holds.
      music_.reset();
      if (h == 0 || h > pieces_.size() || pieces_[h - 1].empty()) break;
      const std::string font = platform::MidiSoundFont();
      if (font.empty()) break;
      auto m = std::make_unique<Music>();
      m->settings = new_fluid_settings();
      if (m->settings == nullptr) break;
      fluid_settings_setnum(m->settings, "synth.sample-rate", double(kMixRate));
      m->synth = new_fluid_synth(m->settings);
      if (m->synth == nullptr || fluid_synth_sfload(m->synth, font.c_str(), 1) == FLUID_FAILED)
        break;
      m->player = new_fluid_player(m->synth);
      if (m->player == nullptr || fluid_player_add(m->player, pieces_[h - 1].c_str()) != FLUID_OK)
        break;
      // The player's plays: the repeats and the first.
      const int plays = p.call.repeats <= 0              ? 1
                        : p.call.repeats >= INT_MAX - 1 ? -1
                                                         : int(p.call.repeats) + 1;
      // Repeats of 2 give 3 plays, and 0 or less gives 1. The largest counts become -1,
      // FluidSynth's endless loop, which also keeps the + 1 from overflowing.
      fluid_player_set_loop(m->player, plays);
      fluid_synth_set_gain(m->synth, musicGain_);
      if (fluid_player_play(m->player) != FLUID_OK) break;
      music_ = std::move(m);
      break;
    }
    case AudioCall::Kind::MusicStop:
      music_.reset();
      break;
  }
}

void ClipMixer::mixChannels(size_t from, size_t to) {
  // While paused no position moves, so resumed sounds go on where they were.
  if (paused_ || to <= from) return;
  for (Channel& c : channels_) {
    if (!c.live || !c.active || c.stopped) continue;
    const size_t frames = c.samples.size() / kMixChannels;
    size_t f = from;
    for (; f < to && c.position < frames; ++f, ++c.position) {
      for (int ch = 0; ch < kMixChannels; ++ch) {
        int16_t& out = block_[f * kMixChannels + size_t(ch)];
        const int32_t s = c.samples[c.position * kMixChannels + size_t(ch)] * soundLevel_ / kFullVolume;
        out = saturate(int32_t(out) + s);
      }
    }
    if (c.position >= frames) c.active = false, c.stopped = false;
  }
}

void ClipMixer::mixBlock() {
  const uint64_t start = mixed_;
  const uint64_t end = start + kMixBlockFrames;
  size_t next = 0;
  // Music calls from before the block take effect at its start.
  while (next < pending_.size() && pending_[next].at <= start) carryOut(pending_[next++]);
  // The synth overwrites the block and the channels add to it, so the music must be rendered
  // first; without music the sounds need these zeros.
  std::fill(block_.begin(), block_.end(), int16_t(0));
  if (music_ != nullptr) {
    if (music_->playing())
      fluid_synth_write_s16(music_->synth, kMixBlockFrames, block_.data(), 0, 2, block_.data(), 1, 2);
    else
      music_.reset();
  }
  size_t at = 0;
  while (next < pending_.size() && pending_[next].at < end) {
    Pending& p = pending_[next];
    const bool isMusic = p.call.kind == AudioCall::Kind::MusicPlay ||
                         p.call.kind == AudioCall::Kind::MusicStop ||
                         p.call.kind == AudioCall::Kind::MusicLoad;
    // The music is picked up at the next block: its calls wait there.
    if (isMusic) break;
    const size_t to = size_t(p.at - start);
    // The stretch before the call is mixed with the old state: a call 100 frames into the block
    // leaves frames 0 to 99 as they were and changes the sound from 100 on.
    mixChannels(at, to);
    at = std::max(at, to);
    carryOut(p);
    ++next;
  }
  mixChannels(at, kMixBlockFrames);
  pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(next));
  limiter_.process(block_.data(), kMixBlockFrames);
  mixed_ = end;
}

// Appends whole blocks only, so the output may end short of until and the rest comes with a later
// call. With blocks of 512, until 617 gives 512 frames, and until 1235 then gives 512 more. Calls
// due before until must be applied first.
void ClipMixer::mixUntil(uint64_t until, std::vector<int16_t>& out) {
  while (mixed_ + kMixBlockFrames <= until) {
    mixBlock();
    out.insert(out.end(), block_.begin(), block_.end());
  }
}
