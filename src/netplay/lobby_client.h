// A game meeting its opponent through a lobby. Everything goes through one ENet host, and so one
// UDP socket: the one the lobby sees is the one the peer is told of and punches to, and the one
// the match then plays on. Connect to the lobby, register, host a code, join one or ask for a
// quick match; once paired, the joiner connects to the host's endpoints (public and local) with
// the match's token while the host sends datagrams to the joiner's to open its own router; when
// no direct connection comes up within a few seconds, both are relayed by the lobby. TakeLink
// then hands the host, the match's peer and the lobby's to an EnetLink for the match.
//
// A lobby at an IPv6 address is reached over IPv6 (the host's traffic goes through a bridge, see
// udp_bridge.h), and so are the peers it pairs this game with: a peer of the other family is met
// through the relay.
//
// Which way it came (MatchPath) is the host's to name, since only the host knows what its own
// router let in: the joiner's connect from the joiner's local endpoint is LOCAL; one at the host's
// public endpoint is OPENED PORT when the host's router forwards that port to it (asked by
// portMapping while waiting at the lobby), DIRECT when the lobby's probe, sent from a port the
// host never wrote to, came through the router, and PUNCHED otherwise (only the host's own
// datagrams to the joiner let it in). The host tells the joiner on their connection before the
// match begins; a joiner that is not told in time names it by the endpoint it reached.
#pragma once

#include <enet/enet.h>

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
  bool portMapping = false;      // a host opens its router's port while it waits at the lobby
};

class PortMapping;
class UdpBridge;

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
  const Endpoint& seenByLobby() const { return public_; }
  // Once paired: whether this side hosts the match, and whether the lobby relays it.
  bool hosting() const { return hosting_; }
  bool relayed() const { return relayed_; }
  // Ready: which way the match came.
  MatchPath path() const { return path_; }
  // Ready: the link the match runs on (once).
  std::shared_ptr<EnetLink> TakeLink();
  // The router's port opened for the match (portMapping), to hold while the match lasts; null
  // when none was asked for.
  std::unique_ptr<PortMapping> TakeMapping();
  PortMapping* mapping() const { return mapping_.get(); }
  // Heard by the intercept: whether this datagram is the lobby's probe (from `from`).
  bool Probed(const Endpoint& from, const uint8_t* data, size_t size);

 private:
  void fail(const std::string& why);
  void handleLobby(const uint8_t* data, size_t size, uint32_t now);
  void open(uint32_t now);
  void connected(ENetPeer* p, uint32_t data);
  void ready(ENetPeer* match, MatchPath path);
  MatchPath hostsPath(ENetPeer* p) const;
  void askRelay();
  void tell(const LobbyMessage& m);  // to the lobby, reliably on its channel
  void dropAttempts(ENetPeer* keep);
  // Where ENet sends for an endpoint (through the bridge for an IPv6 one); false when this game
  // cannot reach that endpoint's family.
  bool enetAddressOf(const Endpoint& e, ENetAddress& a);
  // Whether a peer of the host is at an endpoint.
  bool at(const ENetAddress& a, const Endpoint& e) const;

  LobbyRequest request_;
  Stage stage_ = Stage::Connecting;
  std::string error_;
  std::string code_;
  ENetHost* host_ = nullptr;
  std::unique_ptr<UdpBridge> bridge_;  // a lobby over IPv6
  ENetPeer* lobby_ = nullptr;
  ENetPeer* match_ = nullptr;
  std::vector<ENetPeer*> attempts_;  // the joiner's connects to the host's endpoints
  std::vector<ENetPeer*> verified_;  // the host's connects that carried the token
  std::vector<MatchPath> verifiedPaths_;
  ENetPeer* chosen_ = nullptr;  // the joiner's connect the host answered, until it names the way
  uint32_t chosenMs_ = 0;
  Endpoint local_;
  Endpoint public_;  // as the lobby saw it
  Endpoint lobbyAt_;  // the lobby's address (port aside), the probe's sender
  bool probed_ = false;
  MatchPath path_ = MatchPath::Direct;
  std::unique_ptr<PortMapping> mapping_;
  uint32_t startMs_ = 0;
  // Paired
  uint32_t matchId_ = 0;
  bool hosting_ = false;
  bool relayed_ = false;
  uint32_t token_ = 0;
  Endpoint peerPublic_, peerLocal_;
  Endpoint peerOpened_;  // the host's router's opened port, when the lobby passed it on
  bool openedSaid_ = false;
  void sayOpened();
  uint32_t punchAtMs_ = 0;
  uint32_t lastPunchMs_ = 0;
  bool punching_ = false;
  bool publicTried_ = false;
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

// The same, with which way the match came and the router's port held open for it; onRouter is
// told each change of the router's port (PortMappingText).
struct LobbyMeeting {
  std::shared_ptr<EnetLink> link;
  bool hosting = false;
  MatchPath path = MatchPath::Direct;
  std::unique_ptr<PortMapping> mapping;
};
bool MeetThroughLobby(const LobbyRequest& request, uint32_t waitMs,
                      const std::function<void(const std::string&)>& onCode,
                      const std::function<void(const std::string&)>& onRouter,
                      LobbyMeeting& met, std::string& error);
