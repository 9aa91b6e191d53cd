// Fuzz target: lobby messages as they come off the network, to the lobby or to a game.
#include <vector>

#include "netplay/lobby_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LobbyMessage m;
  if (DecodeLobbyMessage(data, size, m)) {
    // What decodes encodes back to the same bytes.
    if (EncodeLobbyMessage(m) != std::vector<uint8_t>(data, data + size)) __builtin_trap();
  }
  return 0;
}
