// A loaded sound: PCM data the backend plays from the start or from where it stopped.
#pragma once

#include <cstdint>
#include <string>

#include "platform/backend.h"
#include "platform/result_codes.h"

namespace platform {

constexpr uint32_t DSBSTATUS_PLAYING = 1;

// Sample rates a sound may have; outside them a few bytes could turn into gigabytes once
// converted for the mixer.
constexpr uint32_t kMinSoundRate = 100;
constexpr uint32_t kMaxSoundRate = 200000;

// Both backends' sound creation, and the content checker: why PCM data in this format cannot
// become a sound buffer, or an empty text when it can. A sound is PCM, one or two channels of
// 8 or 16 bits, kMinSoundRate to kMaxSoundRate samples a second, with a whole sample frame at
// least (a buffer cannot be empty). Backends refuse the rest with DSERR_BADFORMAT.
std::string SoundFormatProblem(const WaveFormat& format, uint32_t bytes);

// Reference-counted: Release at zero gives the sound back to the backend.
class SoundBuffer {
 public:
  // A buffer holding bytes of PCM data in the given format; the backend's failure code
  // otherwise (out is then none).
  static HResult create(const WaveFormat& format, const uint8_t* pcm, uint32_t bytes,
                        SoundBuffer** out);

  // Every buffer at once (music plays on): paused, each playing one holds where it is and
  // still reports playing, and one played meanwhile starts held; resumed, they go on from there.
  static void PauseAll(bool paused);

  SoundBuffer(const SoundBuffer&) = delete;
  SoundBuffer& operator=(const SoundBuffer&) = delete;

  HResult GetStatus(uint32_t* status);
  // Plays once; reserved and priority must be 0 and only non-looping play is offered.
  HResult Play(uint32_t reserved, uint32_t priority, uint32_t flags);
  HResult Stop();
  // Only the start (0) can be chosen.
  HResult SetCurrentPosition(uint32_t position);
  uint32_t AddRef();
  uint32_t Release();

  uint32_t handle() const { return handle_; }

 private:
  explicit SoundBuffer(uint32_t handle) : handle_(handle) {}
  ~SoundBuffer();
  uint32_t handle_;
  uint32_t refs_ = 1;
};

}  // namespace platform
