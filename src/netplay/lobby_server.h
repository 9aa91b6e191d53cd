// The lobby (vantorel-lobby): games register with it, meet by a match code or by quick match,
// learn each other's endpoints to open a direct path, and are relayed when none opens. One ENet
// host, one thread, driven by Service(); every table has a fixed bound, nothing goes to disk,
// and each event is one line of key=value words on the log (codes and tokens are never logged).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "netplay/lobby_protocol.h"

constexpr size_t kMaxLobbyPeers = 8 * 4095;

struct LobbySettings {
  uint16_t port = kDefaultLobbyPort;  // 0: a free port (port() says which)
  uint32_t bindIp = 0;                // host byte order; 0: every address
  size_t maxPeers = 4095;       // connected games at once (past 4095, ENet's most a host, several
                                // hosts share the port)
  size_t peersPerAddress = 64;  // of them from one address (an IPv6 address's /64)
  // Of the connected games, those over IPv6 (each is given a socket of its own on the loopback,
  // see udp_bridge.h); 0: IPv4 only. IPv6 is heard on the same port when bindIp is 0.
  size_t maxIpv6Peers = 1024;
  size_t maxRelays = 64;        // matches relayed at once
  size_t relaysPerAddress = 4;  // relayed games from one address
  uint32_t relayBytesPerSecond = 256 * 1024;  // per relayed match, both ways together
  uint32_t registrationsPerMinute = 60;       // per address
  uint32_t codeTriesPerMinute = 10;           // JoinCode requests per address
  uint32_t messagesPerSecond = 50;            // lobby messages per game (relayed packets aside)
  uint32_t codeLifeMs = 10 * 60 * 1000;       // a code unused this long expires
  uint32_t waitLifeMs = 10 * 60 * 1000;       // a quick match's wait, an idle game's stay
  uint32_t meetLifeMs = 30 * 1000;            // from Matched to Direct or Relay
  // Spectators: watchers of one match, watchers from one address, and what one watcher may be
  // sent (a second's worth, and a burst for the battle so far when it comes late); a watcher
  // past its bytes, or whose packets pile up unacknowledged, is dropped, never the players.
  size_t watchersPerMatch = 16;
  size_t watchersPerAddress = 4;
  uint32_t watchBytesPerSecond = 16 * 1024;
  uint32_t watchBurstBytes = 256 * 1024;
  std::FILE* log = stderr;                    // nullptr: no log
};

// What the lobby holds and has counted, for tests, benches and its log.
struct LobbyCounts {
  size_t clients = 0;           // connected games
  size_t codes = 0;             // codes waiting for a joiner
  size_t waiting = 0;           // games waiting for a quick match
  size_t matches = 0;           // paired games' matches (meeting, direct or relayed)
  size_t relays = 0;            // of them relayed
  size_t addresses = 0;         // addresses the limits keep
  uint64_t dropped = 0;         // malformed or unexpected packets
  uint64_t rateLimited = 0;     // requests refused for their address's or game's rate
  uint64_t relayedPackets = 0;  // match packets forwarded
  uint64_t relayDropped = 0;    // match packets over their match's bandwidth
  size_t watchers = 0;          // spectators watching through the lobby
  size_t ipv6 = 0;              // games connected over IPv6
  uint64_t streamed = 0;        // stream messages forwarded to watchers
  uint64_t watchersDropped = 0;  // watchers that could not keep up, or spoke out of turn
};

struct LobbyState;

class LobbyServer {
 public:
  LobbyServer();
  ~LobbyServer();
  LobbyServer(const LobbyServer&) = delete;
  LobbyServer& operator=(const LobbyServer&) = delete;

  // Opens the port; false with the reason in error.
  bool Start(const LobbySettings& settings, std::string& error);
  uint16_t port() const;
  // Handles what came (waiting up to waitMs for the first of it) and what fell due.
  void Service(uint32_t waitMs);
  LobbyCounts counts() const;

 private:
  std::unique_ptr<LobbyState> s_;
};
