// A game meeting its opponent through a lobby. Everything goes through one ENet host, and so one
// UDP socket: the one the lobby sees is the one the peer is told of and punches to, and the one
// the match then plays on. Connect to the lobby, register, host a code, join one or ask for a
// quick match; once paired, the joiner connects to the host's endpoints (public and local) with
// the match's token while the host sends datagrams to the joiner's to open its own router; when
// no direct connection comes up within a few seconds, both are relayed by the lobby. TakeLink
// then hands the host, the match's peer and the lobby's to an EnetLink for the match.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "netplay/enet_link.h"
#include "netplay/lobby_protocol.h"

struct LobbyRequest {
  std::string address;  // the lobby's, as the player typed it
  uint16_t port = kDefaultLobbyPort;
  enum class Way { HostCode, JoinCode, Quick } way = Way::Quick;
  MatchCode code{};              // JoinCode
  uint16_t matchVersion = 0;     // the match protocol both must speak (kProtocolVersion)
  uint64_t fingerprint = 0;      // the content both must play
  bool forceRelay = false;       // ask for the relay at once (tests, or a player who knows)
  uint32_t directWaitMs = 3000;  // the joiner's wait for a direct connection
};

class LobbyClient {
 public:
  enum class Stage {
    Connecting,   // to the lobby
    Registering,  // Register sent
    Waiting,      // for a code's joiner, a quick match, or the lobby's answer
    Opening,      // paired: opening the direct path
    Relaying,     // asked for the relay, waiting for the lobby's word
    Ready,        // TakeLink
    Failed,       // error() says why
  };

  LobbyClient();
  ~LobbyClient();
  LobbyClient(const LobbyClient&) = delete;
  LobbyClient& operator=(const LobbyClient&) = delete;

  // Opens the host and connects to the lobby; false with the reason in error.
  bool Start(const LobbyRequest& request, std::string& error);
  // Handles what came, waiting up to waitMs for the first of it, and what fell due.
  void Poll(uint32_t waitMs);

  Stage stage() const { return stage_; }
  const std::string& error() const { return error_; }
  // HostCode: the code, once the lobby gave it (empty before).
  const std::string& code() const { return code_; }
  // This game's endpoint as the lobby sees it (its public one behind a router), once registered;
  // port 0 before.
  const Endpoint& seenByLobby() const { return seen_; }
  // Once paired: whether this side hosts the match, and whether the lobby relays it.
  bool hosting() const { return hosting_; }
  bool relayed() const { return relayed_; }
  // Ready: the link the match runs on (once).
  std::shared_ptr<EnetLink> TakeLink();

 private:
  void fail(const std::string& why);
  void handleLobby(const uint8_t* data, size_t size, uint32_t now);
  void open(uint32_t now);
  void connected(ENetPeer* p, uint32_t data);
  void ready(ENetPeer* match, bool relayed);
  void askRelay();
  void tell(const LobbyMessage& m);  // to the lobby, reliably on its channel
  void dropAttempts(ENetPeer* keep);

  LobbyRequest request_;
  Stage stage_ = Stage::Connecting;
  std::string error_;
  std::string code_;
  ENetHost* host_ = nullptr;
  ENetPeer* lobby_ = nullptr;
  ENetPeer* match_ = nullptr;
  std::vector<ENetPeer*> attempts_;  // the joiner's connects to the host's endpoints
  std::vector<ENetPeer*> verified_;  // the host's connects that carried the token
  Endpoint local_;
  Endpoint seen_;
  uint32_t startMs_ = 0;
  // Paired
  uint32_t matchId_ = 0;
  bool hosting_ = false;
  bool relayed_ = false;
  uint32_t token_ = 0;
  Endpoint peerPublic_, peerLocal_;
  uint32_t punchAtMs_ = 0;
  uint32_t lastPunchMs_ = 0;
  bool punching_ = false;
  std::vector<std::vector<uint8_t>> early_;  // the match's packets come before the link
  LobbyMessage watchers_;  // the lobby's last word on the match's watchers, for the link
  bool heardWatchers_ = false;
};

// Meets the opponent through the lobby, blocking, for at most waitMs; onCode is told the code
// once it is known (HostCode). The link and who hosts, or false with the reason in error.
bool MeetThroughLobby(const LobbyRequest& request, uint32_t waitMs,
                      const std::function<void(const std::string&)>& onCode,
                      std::shared_ptr<EnetLink>& link, bool& hosting, bool& relayed,
                      std::string& error);
