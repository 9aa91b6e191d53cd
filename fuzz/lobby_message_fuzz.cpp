// Fuzz target: lobby messages as they come off the network, to the lobby or to a game.
#include <vector>

#include "netplay/lobby_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LobbyMessage m;
  if (DecodeLobbyMessage(data, size, m)) {
    // A registration of another protocol version is read as far as its version (the rest is
    // that version's); everything else that decodes encodes back to the same bytes.
    if (m.kind == LobbyKind::Register && m.version != kLobbyProtocolVersion) {
      if (size < 3 || data[1] != uint8_t(m.version) || data[2] != uint8_t(m.version >> 8))
        __builtin_trap();
    } else if (EncodeLobbyMessage(m) != std::vector<uint8_t>(data, data + size)) {
      __builtin_trap();
    }
  }
  return 0;
}
