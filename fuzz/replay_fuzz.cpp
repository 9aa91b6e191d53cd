// Fuzz target: replay files, as vantorel --replay and vantorel-sim --replay read them.
#include <string>
#include <vector>

#include "replay/replay_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Replay replay;
  std::string error;
  if (DecodeReplay(std::vector<uint8_t>(data, data + size), replay, error)) {
    // What decodes encodes back to the same bytes; a version 1 replay, written in the current
    // version, decodes again to what that encodes to.
    const std::vector<uint8_t> again = EncodeReplay(replay);
    if (replay.header.version == kReplayVersion) {
      if (again != std::vector<uint8_t>(data, data + size)) __builtin_trap();
    } else {
      Replay current;
      if (!DecodeReplay(again, current, error) || EncodeReplay(current) != again ||
          current.frames != replay.frames)
        __builtin_trap();
    }
    (void)replay.Inputs();
  }
  return 0;
}
