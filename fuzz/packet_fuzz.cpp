// Fuzz target: online messages as they come off the network.
#include <vector>

#include "netplay/packets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Message m;
  if (DecodeMessage(data, size, m)) {
    // What decodes encodes back to the same bytes.
    if (EncodeMessage(m) != std::vector<uint8_t>(data, data + size)) __builtin_trap();
  }
  return 0;
}
