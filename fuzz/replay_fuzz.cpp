// Fuzz target: replay files, as vantorel --replay and vantorel-sim --replay read them.
#include <string>
#include <vector>

#include "replay/replay_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Replay replay;
  std::string error;
  if (DecodeReplay(std::vector<uint8_t>(data, data + size), replay, error)) {
    // What decodes encodes back to the same bytes.
    if (EncodeReplay(replay) != std::vector<uint8_t>(data, data + size)) __builtin_trap();
    (void)replay.Inputs();
  }
  return 0;
}
