// What a player of an online battle may see of the network: F3 turns on and off a small panel
// under the left gauges (the round trip, the input delay, the frames rolled back over the last
// second, the packets lost, and the way the two machines are connected), and a hint line naming
// the key shows there for the first frames of the battle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/surface.h"
#include "shell/frame_pacing.h"

constexpr uint8_t kNetOverlayKey = 0x3D;  // F3
constexpr int32_t kNetHintFrames = 300;   // about four seconds
constexpr int32_t kNetOverlayX = 2;
constexpr int32_t kNetOverlayY = 44;  // under the gauges

struct NetFigures {
  uint32_t roundTripMs = 0;
  int32_t delay = 0;           // frames
  int32_t rollbackFrames = 0;  // frames run again over the last second
  uint32_t lost = 0;           // packets
  const char* path = "DIRECT";
};

// The frames run again over the last second, from the rollback's running count of them.
class RollbackSecond {
 public:
  static constexpr int32_t kFrames = int32_t(1000 / kFrameMs);
  // Once a frame run: the running count as it is now.
  void Frame(int32_t resimulated);
  int32_t frames() const;

 private:
  // The running count after each of the newest frames, and the one before them.
  int32_t counts_[kFrames + 1] = {};
  int32_t taken_ = 0;
};

std::vector<std::string> NetOverlayLines(const NetFigures& figures);
// Over the finished frame: the panel when shown; otherwise the hint line when hint.
void DrawNetOverlay(platform::Surface* back, const NetFigures& figures, bool shown, bool hint);
