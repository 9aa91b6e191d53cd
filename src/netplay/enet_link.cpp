// ENet under the online messages.
#include "netplay/enet_link.h"

#include <enet/enet.h>
#include <netdb.h>
#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "netplay/lobby_protocol.h"
#include "netplay/udp_bridge.h"

namespace {

// Carries encoded messages over one ENet peer and can hold outgoing ones back to imitate a slow,
// lossy network. Host or Join creates the ENet host, and connected turns true only once Service
// sees the connect event. Service must be called regularly, since it both reports events and
// releases held packets that have fallen due. Send hands bytes straight to sendNow, or parks them
// in held for flushDue when simulated conditions are active. The parsers at the end turn text
// settings into checked numbers.
uint64_t clockMs() {
  return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

}  // namespace

namespace {

constexpr size_t kChannels = 2;  // 0 reliable, 1 unsequenced
// The opponent, its watchers, and room for a few others at once being heard, refused or
// expiring.
constexpr size_t kHostPeers = 8 + kMaxWatchers;
// A connection that has said no whole message by then is dropped, as is a refused one that
// lingers; one that has begun the handshake may be silent longer (the word's stretching takes
// a while on each side), and has a few seconds in all to be accepted.
constexpr uint64_t kQuietPeerMs = 1000;
constexpr uint64_t kQuietSpokenMs = 3000;
constexpr uint64_t kUnacceptedMs = 6000;
// The largest packet: a message and its tag.
constexpr size_t kMaxWirePacket = kMaxPacketBytes + kTagBytes;
// What may wait to be read from one peer: the largest content list the host sends, and room for
// the rest of the handshake.
constexpr size_t kMaxWaitingBytes = kMaxManifestFiles * (1 + kMaxPathInPacket + 8) + 65536;

}  // namespace

struct EnetState {
  ENetHost* host = nullptr;
  ENetPeer* peer = nullptr;  // the match's
  bool connected = false;
  bool sealed = false;  // the match's packets carry tags
  SubKey sendKey{}, receiveKey{};
  // Adopted from a lobby's client: the lobby's peer, the match's peer's Connected still to be
  // reported, and the match's packets read before.
  ENetPeer* side = nullptr;
  bool connectPending = false;
  std::vector<std::vector<uint8_t>> early;
  // What the host knows of each slot in use, by the slot's index.
  struct Slot {
    uint32_t id = 0;  // 0: not in use
    uint64_t sinceMs = 0;
    uint64_t heardMs = 0;
    bool spoke = false;
    bool refusing = false;
    bool pending = false;   // came after the match's peer: a watcher, or turned away
    bool watching = false;  // a spectator's
    uint32_t strikes = 0;   // what it said that was ignored
  };
  std::vector<Slot> slots;
  std::vector<uint32_t> gone;  // peers that spoke and then expired, to be reported
  std::vector<uint32_t> newWatchers;
  size_t watchers = 0;
  // Through a lobby: its last word on whether anyone watches, and on a new watcher.
  bool lobbyWatched = false;
  bool lobbyRestart = false;
  uint32_t nextId = 1;
  // The simulated network: packets held back until their time.
  NetConditions conditions;
  uint64_t random = 1;
  struct Held {
    uint64_t due;
    bool reliable;
    std::vector<uint8_t> bytes;
  };
  std::vector<Held> held;
  uint64_t lastReliableDue = 0;
  uint64_t simulatedFrom = 0;  // when Simulate() was called
  uint32_t lost = 0;
  // IPv6: joiners heard on the host's IPv6 socket, or the IPv6 host joined, carried to and from
  // ENet's IPv4 socket over the loopback.
  std::unique_ptr<UdpBridge> bridge;

  Slot& slot(ENetPeer* p) { return slots[size_t(p - host->peers)]; }
  // The slot's number, given it on first sight.
  uint32_t idOf(ENetPeer* p, uint64_t now) {
    Slot& s = slot(p);
    if (s.id == 0) s = {nextId++, now, now, false, false, false, false, 0};
    return s.id;
  }
  ENetPeer* find(uint32_t id) {
    if (id == 0) return nullptr;
    for (size_t i = 0; i < slots.size(); ++i)
      if (slots[i].id == id) return &host->peers[i];
    return nullptr;
  }
  uint32_t next(uint32_t below) {
    random = random * 6364136223846793005ull + 1442695040888963407ull;
    return below == 0 ? 0 : uint32_t((random >> 33) % below);
  }
  // ENet's wait for something to happen; with the bridge, the bridge's sockets are waited on
  // too, and what ENet sends is carried on at once.
  int service(ENetEvent* e, uint32_t timeoutMs) {
    return ServiceWithBridge(host, bridge.get(), e, timeoutMs);
  }
  void flush() {
    enet_host_flush(host);
    if (bridge) bridge->Pump(clockMs());
  }
  // The peer's mapping on the bridge goes with it.
  void forget(const ENetPeer* p) {
    if (bridge) bridge->Forget(p->address.port);
  }
  bool sendBytes(ENetPeer* to, const std::vector<uint8_t>& bytes, bool reliable) {
    ENetPacket* p =
        enet_packet_create(bytes.data(), bytes.size(),
                           reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
    if (p == nullptr) return false;
    if (enet_peer_send(to, reliable ? 0 : 1, p) != 0) {
      enet_packet_destroy(p);
      return false;
    }
    flush();
    return true;
  }
  bool sendNow(const std::vector<uint8_t>& bytes, bool reliable) {
    if (peer == nullptr || !connected) return false;
    return sendBytes(peer, bytes, reliable);
  }
  // The host has its opponent: the peer is told so and let go.
  void turnAway(ENetPeer* p, uint64_t now) {
    if (p->state == ENET_PEER_STATE_CONNECTED) {
      Message busy;
      busy.kind = MessageKind::Welcome;
      busy.refused = RefuseReason::Busy;
      sendBytes(p, EncodeMessage(busy), true);
      enet_peer_disconnect_later(p, 0);
    } else {
      enet_peer_reset(p);
      forget(p);
    }
    Slot& s = slot(p);
    s.refusing = true;
    s.sinceMs = now;
  }
  // Packets waiting to go to the peer or to be acknowledged by it, counted up to `most`.
  static size_t backlog(ENetPeer* p, size_t most) {
    size_t n = 0;
    for (ENetList* list : {&p->outgoingCommands, &p->sentReliableCommands})
      for (ENetListIterator i = enet_list_begin(list); i != enet_list_end(list) && n < most;
           i = enet_list_next(i))
        ++n;
    return n;
  }
  // Whether anything is still on its way to the lobby or to a watcher.
  bool streamPending() {
    if (side != nullptr && side->state == ENET_PEER_STATE_CONNECTED && backlog(side, 1) > 0)
      return true;
    for (size_t i = 0; i < slots.size(); ++i)
      if (slots[i].watching && host->peers[i].state == ENET_PEER_STATE_CONNECTED &&
          backlog(&host->peers[i], 1) > 0)
        return true;
    return false;
  }
  // Before the link lets go: what is still on its way to the lobby or to watchers (the end of
  // a match's stream) is given up to ms to get there.
  void drainSide(uint32_t ms) {
    if (host == nullptr) return;
    const uint64_t until = clockMs() + ms;
    while (streamPending() && clockMs() < until) {
      ENetEvent e;
      if (service(&e, 10) <= 0) continue;
      if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
      if (e.type == ENET_EVENT_TYPE_DISCONNECT && e.peer == side) side = nullptr;
    }
  }
  std::vector<uint8_t> encode(const Message& m) const {
    std::vector<uint8_t> bytes = EncodeMessage(m);
    if (sealed) SealPacket(sendKey, bytes);
    return bytes;
  }
};

namespace {

// ENet gives up on a peer that leaves its reliable packets unacknowledged for this long, after
// the match's own rule (a silence of a few seconds) has ended it.
constexpr uint32_t kEnetTimeoutMinimumMs = 10000;
constexpr uint32_t kEnetTimeoutMaximumMs = 30000;
constexpr uint32_t kDrainSideMs = 1000;

// The simulated network's losses, below ENet: a datagram arriving is dropped before ENet sees
// it. ENet's intercept has no user pointer; the links that simulate are listed here.
std::vector<std::pair<ENetHost*, EnetState*>>& simulating() {
  static std::vector<std::pair<ENetHost*, EnetState*>> links;
  return links;
}

int ENET_CALLBACK interceptArriving(ENetHost* host, ENetEvent*) {
  for (const auto& [h, s] : simulating()) {
    if (h != host) continue;
    const NetConditions& c = s->conditions;
    const uint64_t since = clockMs() - s->simulatedFrom;
    const bool cut = c.cutForMs > 0 && since >= c.cutAtMs && since < uint64_t(c.cutAtMs) + c.cutForMs;
    if (cut || (c.lossPercent > 0 && s->next(100) < c.lossPercent)) {
      ++s->lost;
      return 1;  // taken: ENet never sees it
    }
    return 0;
  }
  return 0;
}

void stopSimulating(ENetHost* host) {
  auto& links = simulating();
  links.erase(std::remove_if(links.begin(), links.end(),
                             [host](const auto& l) { return l.first == host; }),
              links.end());
}

// ENet is initialized once per process, whatever the number of links. A failure leaves started
// false, so a later call tries again.
bool startEnet(std::string& error) {
  static bool started = false;
  if (started) return true;
  if (enet_initialize() != 0) {
    error = "the network library could not start";
    return false;
  }
  std::atexit(enet_deinitialize);
  started = true;
  return true;
}

}  // namespace

bool StartEnet(std::string& error) {
  return startEnet(error);
}

EnetLink::EnetLink() : s_(std::make_unique<EnetState>()) {}

EnetLink::~EnetLink() {
  sodium_memzero(s_->sendKey.data(), s_->sendKey.size());
  sodium_memzero(s_->receiveKey.data(), s_->receiveKey.size());
  if (s_->host == nullptr) return;
  stopSimulating(s_->host);
  s_->drainSide(kDrainSideMs);
  if (s_->side != nullptr && s_->side->state == ENET_PEER_STATE_CONNECTED) {
    enet_peer_disconnect_now(s_->side, 0);
    s_->flush();
  }
  enet_host_destroy(s_->host);
}

void EnetLink::Adopt(ENetHost* host, ENetPeer* match, ENetPeer* side,
                     std::vector<std::vector<uint8_t>> early, std::unique_ptr<UdpBridge> bridge) {
  s_->host = host;
  s_->bridge = std::move(bridge);
  s_->host->maximumPacketSize = std::max(s_->host->maximumPacketSize, kMaxWirePacket);
  s_->host->maximumWaitingData = kMaxWaitingBytes;
  s_->slots.assign(host->peerCount, {});
  s_->side = side;
  s_->early = std::move(early);
  if (match != nullptr) {
    s_->peer = match;
    s_->connected = true;
    s_->connectPending = true;
    s_->idOf(match, clockMs());
    enet_peer_timeout(match, 0, kEnetTimeoutMinimumMs, kEnetTimeoutMaximumMs);
  }
  attachSimulation();
}

bool EnetLink::Host(uint16_t port, std::string& error) {
  if (!startEnet(error)) return false;
  ENetAddress address;
  address.host = ENET_HOST_ANY;
  address.port = port;
  s_->host = enet_host_create(&address, kHostPeers, kChannels, 0, 0);
  if (s_->host == nullptr) {
    error = "cannot listen on port " + std::to_string(port) + " (is it in use?)";
    return false;
  }
  s_->host->maximumPacketSize = kMaxWirePacket;
  s_->host->maximumWaitingData = kMaxWaitingBytes;
  s_->slots.assign(kHostPeers, {});
  attachSimulation();
  // Joiners over IPv6 too, on the same port, when the machine has IPv6.
  s_->bridge = std::make_unique<UdpBridge>();
  switch (s_->bridge->Listen(port, port, error)) {
    case UdpBridge::Opened::Yes:
      return true;
    case UdpBridge::Opened::NoIpv6:
      s_->bridge.reset();
      return true;
    case UdpBridge::Opened::Failed:
      break;
  }
  enet_host_destroy(s_->host);
  s_->host = nullptr;
  return false;
}

bool EnetLink::Join(const std::string& name, uint16_t port, std::string& error,
                    uint32_t connectData) {
  if (!startEnet(error)) return false;
  // An IPv4 address is ENet's own; an IPv6 one (a name with none of IPv4) is reached over the
  // bridge, ENet on the loopback.
  sockaddr_in6 ipv6{};
  ENetAddress address{};
  if (!Resolve(name, address.host, ipv6)) {
    error = "cannot find the address \"" + name + "\"";
    return false;
  }
  const bool bridged = ipv6.sin6_family == AF_INET6;
  address.port = port;
  ENetAddress self{};
  self.host = htonl(INADDR_LOOPBACK);
  s_->host = enet_host_create(bridged ? &self : nullptr, 1, kChannels, 0, 0);
  if (s_->host == nullptr) {
    error = "cannot open a network connection";
    return false;
  }
  if (bridged) {
    ipv6.sin6_port = htons(port);
    s_->bridge = std::make_unique<UdpBridge>();
    if (!s_->bridge->Connect(ipv6, s_->host->address.port, address.port, error)) return false;
    address.host = htonl(INADDR_LOOPBACK);
  }
  s_->host->maximumPacketSize = kMaxWirePacket;
  s_->host->maximumWaitingData = kMaxWaitingBytes;
  s_->slots.assign(1, {});
  attachSimulation();
  s_->peer = enet_host_connect(s_->host, &address, kChannels, connectData);
  if (s_->peer == nullptr) {
    error = "cannot connect to " + name;
    return false;
  }
  s_->idOf(s_->peer, clockMs());
  return true;
}

void EnetLink::Simulate(const NetConditions& conditions) {
  s_->conditions = conditions;
  s_->random = uint64_t(conditions.seed) * 2654435761u + 1;
  s_->simulatedFrom = clockMs();
  attachSimulation();
}

void EnetLink::attachSimulation() {
  if (s_->host == nullptr || !s_->conditions.active()) return;
  stopSimulating(s_->host);
  simulating().push_back({s_->host, s_.get()});
  s_->host->intercept = interceptArriving;
}

uint32_t EnetLink::lost() const {
  return s_->lost;
}

void EnetLink::flushDue(bool all) {
  const uint64_t now = clockMs();
  // Held packets go in the order they fall due; reliable ones kept their order when held.
  std::stable_sort(
      s_->held.begin(), s_->held.end(),
      [](const EnetState::Held& a, const EnetState::Held& b) { return a.due < b.due; });
  size_t sent = 0;
  for (; sent < s_->held.size() && (all || s_->held[sent].due <= now); ++sent)
    s_->sendNow(s_->held[sent].bytes, s_->held[sent].reliable);
  s_->held.erase(s_->held.begin(), s_->held.begin() + std::ptrdiff_t(sent));
}

// With nothing held it gives UINT32_MAX, which leaves the caller's timeout as it was. A packet due
// at 1040 when the clock reads 1000 gives 40.
uint32_t EnetLink::untilNextDue() const {
  uint64_t first = UINT64_MAX;
  for (const EnetState::Held& h : s_->held) first = std::min(first, h.due);
  if (first == UINT64_MAX) return UINT32_MAX;
  const uint64_t now = clockMs();
  return first <= now ? 0 : uint32_t(std::min<uint64_t>(first - now, UINT32_MAX));
}

void EnetLink::expire() {
  const uint64_t now = clockMs();
  for (size_t i = 0; i < s_->slots.size(); ++i) {
    ENetPeer* p = &s_->host->peers[i];
    EnetState::Slot& slot = s_->slots[i];
    if (p == s_->peer || p == s_->side) continue;
    if (p->state == ENET_PEER_STATE_DISCONNECTED) {
      if (slot.watching) --s_->watchers;
      slot = {};
      continue;
    }
    if (slot.watching) continue;  // silent by right: ENet times out one that is gone
    s_->idOf(p, now);  // half-open ones are first seen here
    const bool over =
        slot.refusing ? now - slot.sinceMs > kQuietPeerMs
        : slot.spoke  ? now - slot.heardMs > kQuietSpokenMs || now - slot.sinceMs > kUnacceptedMs
                      : now - slot.heardMs > kQuietPeerMs;
    if (!over) continue;
    if (!slot.refusing) ++expired_;
    if (slot.spoke && !slot.refusing && s_->peer == nullptr) s_->gone.push_back(slot.id);
    // A connected peer is told it is let go; a half-open one only forgotten.
    if (p->state == ENET_PEER_STATE_CONNECTED)
      enet_peer_disconnect_now(p, 0);
    else
      enet_peer_reset(p);
    s_->forget(p);
    slot = {};
  }
}

EnetLink::Event EnetLink::Service(uint32_t timeoutMs, Message& message) {
  uint32_t from = 0;
  return Service(timeoutMs, message, from);
}

void EnetLink::countLosses() {
  if (s_->peer == nullptr) return;
  const uint32_t n = s_->peer->packetsLost;
  packetsLost_ += n >= packetsLostSeen_ ? n - packetsLostSeen_ : n;
  packetsLostSeen_ = n;
}

uint32_t EnetLink::roundTripMs() const {
  return s_->peer != nullptr && s_->connected ? s_->peer->roundTripTime : 0;
}

EnetLink::Event EnetLink::Service(uint32_t timeoutMs, Message& message, uint32_t& from) {
  if (s_->host == nullptr) return Event::None;
  countLosses();
  flushDue(false);
  expire();
  if (!s_->gone.empty()) {
    from = s_->gone.back();
    s_->gone.pop_back();
    return Event::Disconnected;
  }
  if (s_->connectPending) {
    s_->connectPending = false;
    from = s_->idOf(s_->peer, clockMs());
    return Event::Connected;
  }
  while (!s_->early.empty()) {
    const std::vector<uint8_t> bytes = std::move(s_->early.front());
    s_->early.erase(s_->early.begin());
    from = s_->idOf(s_->peer, clockMs());
    if (DecodeMessage(bytes.data(), bytes.size(), message)) return Event::Received;
    ++dropped_;
  }
  timeoutMs = std::min(timeoutMs, untilNextDue());
  ENetEvent e;
  while (s_->service(&e, timeoutMs) > 0) {
    timeoutMs = 0;  // what is already there is handled at once
    const uint64_t now = clockMs();
    // The lobby's own: its channel's messages, and its going, are not the match's.
    if (e.peer == s_->side &&
        (e.type == ENET_EVENT_TYPE_RECEIVE ? e.channelID >= kChannels : e.peer != s_->peer)) {
      if (e.type == ENET_EVENT_TYPE_RECEIVE) {
        // Of what the lobby says during the match, only whether anyone watches is ours.
        LobbyMessage said;
        if (e.channelID == kLobbyChannel &&
            DecodeLobbyMessage(e.packet->data, e.packet->dataLength, said) &&
            said.kind == LobbyKind::Watchers)
          NoteLobbyWatchers(said);
        enet_packet_destroy(e.packet);
      }
      if (e.type == ENET_EVENT_TYPE_DISCONNECT) s_->side = nullptr;
      continue;
    }
    from = s_->idOf(e.peer, now);
    EnetState::Slot& slot = s_->slot(e.peer);
    const bool ours = e.peer == s_->peer;
    switch (e.type) {
      case ENET_EVENT_TYPE_CONNECT:
        if (ours) {
          s_->connected = true;
          enet_peer_timeout(e.peer, 0, kEnetTimeoutMinimumMs, kEnetTimeoutMaximumMs);
          return Event::Connected;
        }
        if (s_->peer == nullptr) {
          slot.sinceMs = slot.heardMs = now;  // a second to say its first message
          return Event::Connected;
        }
        if (e.data == kWatchConnectData) {
          slot.sinceMs = slot.heardMs = now;
          slot.pending = true;  // a spectator, or turned away when it says anything else
          break;
        }
        s_->turnAway(e.peer, now);
        ++refused_;
        break;
      case ENET_EVENT_TYPE_RECEIVE: {
        const uint8_t* data = e.packet->data;
        size_t size = e.packet->dataLength;
        bool ok = false;
        if (!ours && !slot.refusing && (slot.watching || slot.pending || s_->peer == nullptr)) {
          // A watcher's word is ignored but for its goodbye; a Watch makes a watcher.
          Message said;
          const bool decoded = DecodeMessage(data, size, said);
          const bool otherVersion = !decoded && DecodeOtherVersionHello(data, size, said);
          enet_packet_destroy(e.packet);
          if (slot.watching) {
            slot.heardMs = now;
            if (decoded && said.kind == MessageKind::Bye) {
              --s_->watchers;
              slot.watching = false;
              Refuse(slot.id);
            } else if (++watcherCounts_.ignored, ++slot.strikes > kWatcherStrikes) {
              dropWatcher(e.peer);
            }
            break;
          }
          if (decoded && said.kind == MessageKind::Watch) {
            watch(e.peer, said);
            break;
          }
          if (slot.pending) {
            s_->turnAway(e.peer, now);
            ++refused_;
            break;
          }
          if (decoded || otherVersion) {
            message = said;
            slot.spoke = true;
            slot.heardMs = now;
            return Event::Received;
          }
          ++dropped_;
          break;
        }
        if (slot.refusing || (!ours && s_->peer != nullptr)) {
          ok = false;
        } else if (ours && s_->sealed) {
          size_t payload = 0;
          if (!OpenPacket(s_->receiveKey, data, size, payload)) {
            ++forged_;
          } else {
            ok = DecodeMessage(data, payload, message);
          }
        } else {
          ok = DecodeMessage(data, size, message) ||
               (!ours && DecodeOtherVersionHello(data, size, message));
        }
        enet_packet_destroy(e.packet);
        if (ok) {
          slot.spoke = true;
          slot.heardMs = now;
          return Event::Received;
        }
        ++dropped_;
        break;
      }
      case ENET_EVENT_TYPE_DISCONNECT: {
        const bool refusing = slot.refusing || slot.watching || slot.pending;
        if (slot.watching) --s_->watchers;
        slot = {};
        if (!ours) s_->forget(e.peer);
        if (ours) {
          s_->connected = false;
          s_->peer = nullptr;
          return Event::Disconnected;
        }
        if (!refusing && s_->peer == nullptr) return Event::Disconnected;
        break;
      }
      case ENET_EVENT_TYPE_NONE:
        break;
    }
  }
  return Event::None;
}

void EnetLink::Accept(uint32_t peer) {
  ENetPeer* p = s_->find(peer);
  if (p == nullptr || p->state != ENET_PEER_STATE_CONNECTED) return;
  s_->peer = p;
  s_->connected = true;
  s_->gone.clear();
  packetsLostSeen_ = p->packetsLost;
  const uint64_t now = clockMs();
  for (size_t i = 0; i < s_->slots.size(); ++i) {
    ENetPeer* other = &s_->host->peers[i];
    if (other == p || other == s_->side || other->state == ENET_PEER_STATE_DISCONNECTED ||
        s_->slots[i].refusing || s_->slots[i].watching)
      continue;
    s_->turnAway(other, now);
    if (other->state == ENET_PEER_STATE_DISCONNECTED) s_->slots[i] = {};
  }
}

void EnetLink::Refuse(uint32_t peer) {
  ENetPeer* p = s_->find(peer);
  if (p == nullptr || p == s_->peer) return;
  EnetState::Slot& slot = s_->slot(p);
  if (slot.refusing) return;
  enet_peer_disconnect_later(p, 0);
  slot.refusing = true;
  slot.sinceMs = clockMs();
  s_->flush();
}

void EnetLink::Authenticate(const SubKey& send, const SubKey& receive) {
  s_->sendKey = send;
  s_->receiveKey = receive;
  s_->sealed = true;
}

bool EnetLink::SendTo(uint32_t peer, const Message& m) {
  ENetPeer* p = s_->find(peer);
  if (p == nullptr || p->state != ENET_PEER_STATE_CONNECTED || s_->slot(p).refusing) return false;
  return s_->sendBytes(p, EncodeMessage(m), true);
}

bool EnetLink::Send(const Message& m, bool reliable) {
  if (s_->peer == nullptr || !s_->connected) return false;
  const NetConditions& c = s_->conditions;
  if (!c.active()) return s_->sendNow(s_->encode(m), reliable);
  const uint32_t jitter = c.delayMs / 4;
  uint64_t due = clockMs() + c.delayMs - jitter + s_->next(2 * jitter + 1);
  if (reliable) {
    due = std::max(due, s_->lastReliableDue);
    s_->lastReliableDue = due;
  }
  s_->held.push_back({due, reliable, s_->encode(m)});
  return true;
}

void EnetLink::Close(uint32_t timeoutMs) {
  if (s_->host == nullptr || s_->peer == nullptr) return;
  flushDue(true);  // what the simulated network still holds goes before the goodbye
  s_->drainSide(kDrainSideMs);
  enet_peer_disconnect_later(s_->peer, 0);  // after what is queued, the goodbye first
  ENetEvent e;
  while (s_->service(&e, timeoutMs) > 0) {
    if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
    if (e.type == ENET_EVENT_TYPE_DISCONNECT && e.peer == s_->peer) break;
  }
  enet_peer_reset(s_->peer);
  s_->forget(s_->peer);
  s_->slot(s_->peer) = {};
  s_->peer = nullptr;
  s_->connected = false;
}

bool EnetLink::connected() const {
  return s_->connected;
}

namespace {

std::string addressOf(const ENetPeer* p, const UdpBridge* bridge) {
  if (p == nullptr) return {};
  const std::string bridged = bridge != nullptr ? bridge->RemoteOf(p->address.port) : "";
  if (!bridged.empty()) return bridged;
  char name[64] = {};
  enet_address_get_host_ip(&p->address, name, sizeof name);
  return std::string(name) + ":" + std::to_string(p->address.port);
}

}  // namespace

std::string EnetLink::peerAddress() const {
  return addressOf(s_->peer, s_->bridge.get());
}

std::string EnetLink::peerAddress(uint32_t peer) const {
  return addressOf(s_->find(peer), s_->bridge.get());
}

bool ParseNetConditions(const std::string& text, NetConditions& conditions) {
  const size_t comma = text.find(',');
  if (comma == std::string::npos) return false;
  auto number = [](const std::string& digits, uint32_t most, uint32_t& out) {
    if (digits.empty() || digits.size() > 5 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
      return false;
    const unsigned long n = std::strtoul(digits.c_str(), nullptr, 10);
    if (n > most) return false;
    out = uint32_t(n);
    return true;
  };
  // Optionally ",AT,FOR": a cut of FOR milliseconds, AT milliseconds after the start.
  std::string rest = text.substr(comma + 1);
  const size_t second = rest.find(',');
  std::string cut = second == std::string::npos ? "" : rest.substr(second + 1);
  rest = rest.substr(0, second);
  const size_t third = cut.find(',');
  if (second != std::string::npos &&
      (third == std::string::npos || !number(cut.substr(0, third), 99999, conditions.cutAtMs) ||
       !number(cut.substr(third + 1), 99999, conditions.cutForMs)))
    return false;
  return number(text.substr(0, comma), 5000, conditions.delayMs) &&
         number(rest, 100, conditions.lossPercent);
}

bool ParseAddress(const std::string& text, std::string& host, uint16_t& port) {
  port = kDefaultPort;
  size_t colon = std::string::npos;
  if (!text.empty() && text[0] == '[') {
    // [IPv6] or [IPv6]:port
    const size_t close = text.find(']');
    if (close == std::string::npos || close == 1) return false;
    host = text.substr(1, close - 1);
    if (close + 1 == text.size()) return true;
    if (text[close + 1] != ':') return false;
    colon = close + 1;
  } else if (text.find(':') != text.rfind(':')) {
    host = text;  // an IPv6 address without brackets has no port
    return true;
  } else {
    colon = text.rfind(':');
    host = text.substr(0, colon);
    if (host.empty()) return false;
    if (colon == std::string::npos) return true;
  }
  const std::string digits = text.substr(colon + 1);
  if (digits.empty() || digits.size() > 5 ||
      digits.find_first_not_of("0123456789") != std::string::npos)
    return false;
  const long n = std::strtol(digits.c_str(), nullptr, 10);
  if (n < 1 || n > 65535) return false;
  port = uint16_t(n);
  return true;
}

bool Resolve(const std::string& name, uint32_t& ipv4, sockaddr_in6& ipv6) {
  ipv6 = {};
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (name.empty() || getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0) return false;
  bool any = false;
  for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
    if (a->ai_family == AF_INET && a->ai_addrlen >= sizeof(sockaddr_in)) {
      ipv4 = reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
      ipv6 = {};
      any = true;
      break;
    }
    if (a->ai_family == AF_INET6 && a->ai_addrlen >= sizeof(sockaddr_in6) && !any) {
      std::memcpy(&ipv6, a->ai_addr, sizeof ipv6);
      any = true;
    }
  }
  freeaddrinfo(found);
  return any;
}

std::string EndpointText(const std::string& host, uint16_t port) {
  const bool ipv6 = host.find(':') != std::string::npos;
  return (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

void EnetLink::watch(ENetPeer* p, const Message& m) {
  EnetState::Slot& slot = s_->slot(p);
  const bool full = s_->watchers >= kMaxWatchers;
  if (full || m.version != kProtocolVersion) {
    Message no;
    no.kind = MessageKind::Welcome;
    no.refused = m.version != kProtocolVersion ? RefuseReason::Version : RefuseReason::Busy;
    s_->sendBytes(p, EncodeMessage(no), true);
    Refuse(slot.id);
    ++watcherCounts_.refused;
    return;
  }
  slot.watching = true;
  slot.pending = false;
  ++s_->watchers;
  ++watcherCounts_.watched;
  s_->newWatchers.push_back(slot.id);
  enet_peer_timeout(p, 0, kEnetTimeoutMinimumMs, kEnetTimeoutMaximumMs);
}

void EnetLink::dropWatcher(ENetPeer* p) {
  EnetState::Slot& slot = s_->slot(p);
  if (!slot.watching) return;
  slot.watching = false;
  --s_->watchers;
  ++watcherCounts_.dropped;
  enet_peer_disconnect_now(p, 0);
  s_->forget(p);
  slot = {};
}

std::vector<uint32_t> EnetLink::TakeNewWatchers() {
  std::vector<uint32_t> taken;
  taken.swap(s_->newWatchers);
  return taken;
}

size_t EnetLink::watchers() const {
  return s_->watchers;
}

void EnetLink::SendToWatcher(uint32_t watcher, const Message& m) {
  ENetPeer* p = s_->find(watcher);
  if (p == nullptr || !s_->slot(p).watching) return;
  if (EnetState::backlog(p, kMaxWatcherBacklog) >= kMaxWatcherBacklog) {
    dropWatcher(p);
    return;
  }
  const std::vector<uint8_t> bytes = EncodeMessage(m);
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
  if (packet != nullptr && enet_peer_send(p, 0, packet) != 0) enet_packet_destroy(packet);
}

void EnetLink::SendToWatchers(const Message& m) {
  if (s_->host == nullptr || s_->watchers == 0) return;
  for (size_t i = 0; i < s_->slots.size(); ++i)
    if (s_->slots[i].watching) SendToWatcher(s_->slots[i].id, m);
  s_->flush();
}

bool EnetLink::lobbyWatched() const {
  return s_->side != nullptr && s_->lobbyWatched;
}

void EnetLink::NoteLobbyWatchers(const LobbyMessage& m) {
  if (m.kind != LobbyKind::Watchers) return;
  s_->lobbyWatched = m.total > 0;
  s_->lobbyRestart = s_->lobbyRestart || (m.total > 0 && m.first != 0);
}

bool EnetLink::TakeLobbyRestart() {
  const bool restart = s_->lobbyRestart && lobbyWatched();
  s_->lobbyRestart = false;
  return restart;
}

bool EnetLink::SendToLobby(const Message& m) {
  if (!lobbyWatched() || s_->side->state != ENET_PEER_STATE_CONNECTED) return false;
  if (EnetState::backlog(s_->side, kMaxWatcherBacklog) >= kMaxWatcherBacklog) return false;
  LobbyMessage stream;
  stream.kind = LobbyKind::Stream;
  stream.payload = EncodeMessage(m);
  const std::vector<uint8_t> bytes = EncodeLobbyMessage(stream);
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
  if (packet == nullptr || enet_peer_send(s_->side, kLobbyChannel, packet) != 0) {
    if (packet != nullptr) enet_packet_destroy(packet);
    return false;
  }
  s_->flush();
  return true;
}
