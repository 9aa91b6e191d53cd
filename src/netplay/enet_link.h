// The network under online play: one ENet host, one peer. Messages go reliably on one channel
// (handshake, picks, goodbye) and unsequenced on the other (inputs and checksums, which repeat
// what may be lost). A host hears every connection until it accepts one as the match's peer
// (the one that completed the handshake); a connection that has not said a whole message within
// a second, half-open ones included, is dropped so that it holds no slot. Once a peer is
// accepted, any other connection is told the host is busy and dropped. In a keyed match every
// packet with the peer carries a tag, and one whose tag does not match is dropped and counted.
// A connection whose first message is Watch is a spectator's: the host keeps up to kMaxWatchers
// of them beside its match's peer, sends them the match's stream, and ignores what they say but
// a goodbye.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "netplay/lobby_protocol.h"
#include "netplay/match_key.h"
#include "netplay/packets.h"

struct EnetState;
typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;

// A bad network tried on one machine (--net-sim MS,PCT): each outgoing packet waits MS
// milliseconds, give or take a quarter (reliable ones keep their order), and PCT percent of the
// datagrams arriving are lost, from a seeded generator, on every channel: ENet resends the
// reliable ones, as over a real network. A cut (cutForMs > 0) loses every datagram arriving
// from cutAtMs to cutAtMs + cutForMs after Simulate(); both ends cut, it cuts both ways.
struct NetConditions {
  uint32_t delayMs = 0;
  uint32_t lossPercent = 0;
  uint32_t seed = 1;
  uint32_t cutAtMs = 0;
  uint32_t cutForMs = 0;
  bool active() const { return delayMs > 0 || lossPercent > 0 || cutForMs > 0; }
};

// "MS,PCT" or "MS,PCT,AT,FOR": MS from 0 to 5000, PCT from 0 to 100, AT and FOR (the cut) from
// 0 to 99999; false for anything else.
bool ParseNetConditions(const std::string& text, NetConditions& conditions);

// Spectators at the host: how many at once, what each may say that is ignored before it is
// dropped, and the packets that may wait unacknowledged for one (past them it cannot keep up and
// is dropped: the match never waits for a watcher).
constexpr size_t kMaxWatchers = 4;
// A spectator's connect carries this as its data, so that a host with its match's peer hears
// it out (a second to say Watch) rather than turn it away as busy at once.
constexpr uint32_t kWatchConnectData = 0x57415443;
constexpr uint32_t kWatcherStrikes = 32;
constexpr size_t kMaxWatcherBacklog = 512;

class UdpBridge;

class EnetLink {
 public:
  enum class Event { None, Connected, Received, Disconnected };

  EnetLink();
  ~EnetLink();
  EnetLink(const EnetLink&) = delete;
  EnetLink& operator=(const EnetLink&) = delete;

  // Listens on the port of every address, IPv4 and IPv6 (host side); false with the reason in
  // error.
  bool Host(uint16_t port, std::string& error);
  // Connects to address:port (a name, an IPv4 or an IPv6 address); false with the reason in
  // error. A name with an IPv4 address is joined over IPv4.
  bool Join(const std::string& address, uint16_t port, std::string& error,
            uint32_t connectData = 0);

  // Takes over a host opened elsewhere (a match met through a lobby plays on the socket the lobby
  // saw), and owns it from now on. match: the match's peer, already connected (reported as
  // Connected by the first Service), or none to hear joiners as Host does. side: a peer the link
  // leaves alone (the lobby: never expired, refused or turned away; what it says on its own
  // channel is not the match's and is let go, but for its word on watchers); it may be the match's peer too (a relayed
  // match). early: packets of the match's peer read before the link took over, heard first.
  // bridge: the IPv6 bridge the host's traffic goes through, when it does.
  void Adopt(ENetHost* host, ENetPeer* match, ENetPeer* side,
             std::vector<std::vector<uint8_t>> early, std::unique_ptr<UdpBridge> bridge = nullptr);

  // Waits up to timeoutMs for one thing to happen, from the peer numbered `from` (numbers start
  // at 1 and are not reused). Received: the message is in message. Malformed packets and
  // packets from a refused peer are dropped and counted.
  Event Service(uint32_t timeoutMs, Message& message, uint32_t& from);
  Event Service(uint32_t timeoutMs, Message& message);

  // Host: this peer is the match's; every other connection is refused from now on.
  void Accept(uint32_t peer);
  // Host: after what was sent to it, the peer is let go; nothing more is heard from it.
  void Refuse(uint32_t peer);
  // From now on, packets with the match's peer are sealed with send's key and must open with
  // receive's.
  void Authenticate(const SubKey& send, const SubKey& receive);

  // From now on, outgoing packets go through the simulated network.
  void Simulate(const NetConditions& conditions);

  // Sends to the match's peer; reliable for the handshake, picks and goodbyes.
  bool Send(const Message& m, bool reliable);
  // Sends to one peer not yet accepted (the handshake), reliably and unsealed.
  bool SendTo(uint32_t peer, const Message& m);
  // Sends what is queued and says goodbye to the peer, waiting up to timeoutMs.
  void Close(uint32_t timeoutMs);

  // Spectators (host). New watchers since the last call, to be sent what they missed first.
  std::vector<uint32_t> TakeNewWatchers();
  size_t watchers() const;
  // Sends the stream to one watcher, or to every one: reliably, and never waiting (a watcher
  // whose backlog is full is dropped instead).
  void SendToWatcher(uint32_t watcher, const Message& m);
  void SendToWatchers(const Message& m);
  // A match met through a lobby, which fans the stream out to its own watchers: whether the
  // lobby says anyone watches; true once each time a new watcher there needs the stream again
  // from its start; and the stream sent to it (false when the lobby's backlog is full).
  bool lobbyWatched() const;
  // The lobby's word (Watchers) on its watchers, also one heard before the link took over.
  void NoteLobbyWatchers(const LobbyMessage& m);
  bool TakeLobbyRestart();
  bool SendToLobby(const Message& m);
  struct WatcherCounts {
    uint32_t watched = 0;  // watchers taken, in all
    uint32_t refused = 0;  // watchers turned away (full, another version)
    uint32_t ignored = 0;  // messages from watchers ignored (all but a goodbye)
    uint32_t dropped = 0;  // watchers dropped: past their strikes, or not keeping up
  };
  const WatcherCounts& watcherCounts() const { return watcherCounts_; }

  bool connected() const;
  uint32_t dropped() const { return dropped_; }  // malformed, foreign or changed packets
  uint32_t forged() const { return forged_; }    // of those, packets whose tag did not match
  uint32_t refused() const { return refused_; }  // connections told the host is busy
  uint32_t expired() const { return expired_; }  // connections dropped for saying nothing
  uint32_t lost() const;                         // datagrams the simulated network lost
  // The match's peer as ENet sees it: the mean round trip in milliseconds (0 with none), and
  // the reliable packets lost on the way to it (sent again), over the whole match.
  uint32_t roundTripMs() const;
  uint32_t packetsLost() const { return packetsLost_; }
  // The match's peer's address, or another's, "a.b.c.d:port" or "[IPv6]:port".
  std::string peerAddress() const;
  std::string peerAddress(uint32_t peer) const;

 private:
  std::unique_ptr<EnetState> s_;
  uint32_t dropped_ = 0;
  uint32_t forged_ = 0;
  uint32_t refused_ = 0;
  uint32_t expired_ = 0;
  uint32_t packetsLost_ = 0;
  uint32_t packetsLostSeen_ = 0;  // ENet's count, which it starts again every ten seconds
  WatcherCounts watcherCounts_;
  void watch(ENetPeer* p, const Message& m);
  void dropWatcher(ENetPeer* p);
  void expire();
  void countLosses();
  void flushDue(bool all);
  void attachSimulation();
  uint32_t untilNextDue() const;
};

// Starts ENet (once a run); false with the reason in error.
bool StartEnet(std::string& error);

// "host", "host:port", "a.b.c.d", "a.b.c.d:port", an IPv6 address, "[IPv6]" or "[IPv6]:port";
// false for a port outside 1..65535 or anything else after the colon.
bool ParseAddress(const std::string& text, std::string& host, uint16_t& port);
// A name's or an address's first IPv4 address (network order), or when it has none its first
// IPv6 one (ipv6.sin6_family AF_INET6); false when it has neither.
bool Resolve(const std::string& name, uint32_t& ipv4, sockaddr_in6& ipv6);
// "host:port", or "[host]:port" for an IPv6 address.
std::string EndpointText(const std::string& host, uint16_t port);
