// The game's side of the lobby: registering, being paired, opening the path or being relayed.
#include "netplay/lobby_client.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "netplay/packets.h"
#include "netplay/port_mapping.h"
#include "netplay/udp_bridge.h"

namespace {

uint32_t clockMs() {
  return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

constexpr size_t kClientPeers = 8;  // the lobby, the host's two endpoints, strangers refused
constexpr uint32_t kPunchEveryMs = 100;
// The joiner's connect to the host's public endpoint goes this long after the agreed moment, when
// the host's first datagrams to it have left: one that reached a router that keeps its home
// closed before them would stand in the router's table as a stranger's flow, and the router
// would then give the host's own datagrams to the joiner another port (no hole).
constexpr uint32_t kPublicConnectAfterMs = 200;
// The host waits this much longer than the joiner for the direct connection or the lobby's
// word that it relays.
constexpr uint32_t kHostExtraWaitMs = 5000;
constexpr size_t kMaxEarlyPackets = 64;
constexpr uint32_t kLobbyAnswerMs = 5000;  // for the lobby to take the connection
constexpr uint32_t kLobbyTimeoutMinimumMs = 3000;
constexpr uint32_t kLobbyTimeoutMaximumMs = 8000;
constexpr int kMaxEventsPerPoll = 1024;
// How long a joiner the host answered waits for the host to name the way.
constexpr uint32_t kPathWordMs = 1500;

// The client whose host is being serviced, for the intercept (ENet's host has no user data).
thread_local LobbyClient* polling = nullptr;

int interceptProbe(ENetHost* host, ENetEvent*) {
  Endpoint from;
  from.ip = ntohl(host->receivedAddress.host);
  return polling != nullptr &&
                 polling->Probed(from, host->receivedData, host->receivedDataLength)
             ? 1
             : 0;
}

// The address this machine reaches the lobby from (no datagram is sent), with the host's port
// (the bridge's, over IPv6).
Endpoint localEndpoint(const HostTowards& towards) {
  Endpoint e;
  const bool v6 = towards.bridged();
  const int s = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_DGRAM, 0);
  if (v6) {
    e.v6 = true;
    e.port = towards.bridge->worldPort();
  } else {
    ENetAddress bound;
    if (enet_socket_get_address(towards.host->socket, &bound) == 0) e.port = bound.port;
  }
  if (s < 0) return e;
  sockaddr_storage me{};
  socklen_t size = sizeof me;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = towards.to.host;
  to.sin_port = htons(towards.to.port);
  const bool known =
      v6 ? ::connect(s, reinterpret_cast<const sockaddr*>(&towards.to6), sizeof towards.to6) == 0
         : ::connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
  if (known && ::getsockname(s, reinterpret_cast<sockaddr*>(&me), &size) == 0) {
    if (v6) {
      const Endpoint seen = EndpointOf(reinterpret_cast<const sockaddr_in6&>(me));
      e.ip6 = seen.ip6;
    } else {
      e.ip = ntohl(reinterpret_cast<const sockaddr_in&>(me).sin_addr.s_addr);
    }
  }
  ::close(s);
  return e;
}

}  // namespace

LobbyClient::LobbyClient() = default;

LobbyClient::~LobbyClient() {
  if (host_ == nullptr) return;
  if (lobby_ != nullptr && lobby_->state == ENET_PEER_STATE_CONNECTED) {
    enet_peer_disconnect_now(lobby_, 0);
    enet_host_flush(host_);
    if (bridge_) bridge_->Pump(BridgeClockMs());
  }
  enet_host_destroy(host_);
}

bool LobbyClient::Start(const LobbyRequest& request, std::string& error) {
  request_ = request;
  if (!StartEnet(error)) return false;
  HostTowards towards;
  if (!OpenHostTowards(request.address, request.port, kClientPeers, kLobbyChannels, towards,
                       error)) {
    if (error.rfind("cannot find", 0) == 0)
      error = "cannot find the lobby's address \"" + request.address + "\"";
    return false;
  }
  host_ = towards.host;
  host_->maximumPacketSize = std::max(kMaxLobbyPacketBytes, kMaxPacketBytes + kTagBytes);
  local_ = localEndpoint(towards);
  if (towards.bridged()) {
    lobbyAt_ = EndpointOf(towards.to6);
    bridge_ = std::move(towards.bridge);
    bridge_->onStranger = [this](const sockaddr_in6& from, const uint8_t* data, size_t size) {
      Probed(EndpointOf(from), data, size);
    };
  } else {
    lobbyAt_.ip = ntohl(towards.to.host);
  }
  lobbyAt_.port = 0;
  host_->intercept = interceptProbe;
  lobby_ = enet_host_connect(host_, &towards.to, kLobbyChannels, 0);
  if (lobby_ == nullptr) {
    error = "cannot connect to the lobby";
    return false;
  }
  // A lobby that stops answering is given up on within seconds, not ENet's half a minute.
  enet_peer_timeout(lobby_, 0, kLobbyTimeoutMinimumMs, kLobbyTimeoutMaximumMs);
  startMs_ = clockMs();
  stage_ = Stage::Connecting;
  return true;
}

void LobbyClient::fail(const std::string& why) {
  if (stage_ == Stage::Ready || stage_ == Stage::Failed) return;
  stage_ = Stage::Failed;
  error_ = why;
}

void LobbyClient::dropAttempts(ENetPeer* keep) {
  for (ENetPeer* p : attempts_)
    if (p != keep) enet_peer_reset(p);
  attempts_.clear();
}

bool LobbyClient::enetAddressOf(const Endpoint& e, ENetAddress& a) {
  if (NoEndpoint(e) || e.v6 != (bridge_ != nullptr)) return false;
  if (!e.v6) {
    a.host = htonl(e.ip);
    a.port = e.port;
    return true;
  }
  std::string error;
  a.host = htonl(INADDR_LOOPBACK);
  return bridge_->Map(SocketAddressOf(e), a.port, error);
}

bool LobbyClient::at(const ENetAddress& a, const Endpoint& e) const {
  if (!bridge_) return !e.v6 && ntohl(a.host) == e.ip && a.port == e.port;
  const sockaddr_in6* remote = a.host == htonl(INADDR_LOOPBACK) ? bridge_->Remote(a.port) : nullptr;
  return remote != nullptr && EndpointOf(*remote) == e;
}

bool LobbyClient::Probed(const Endpoint& from, const uint8_t* data, size_t size) {
  if (size != sizeof kLobbyProbe || std::memcmp(data, kLobbyProbe, size) != 0 ||
      !SameAddress(from, lobbyAt_))
    return false;
  probed_ = true;
  return true;
}

void LobbyClient::ready(ENetPeer* match, MatchPath path) {
  dropAttempts(match);
  // Whatever else knocked is let go.
  for (size_t i = 0; i < host_->peerCount; ++i) {
    ENetPeer* p = &host_->peers[i];
    if (p != match && p != lobby_ && p->state != ENET_PEER_STATE_DISCONNECTED) enet_peer_reset(p);
  }
  verified_.clear();
  verifiedPaths_.clear();
  match_ = match;
  path_ = path;
  relayed_ = path == MatchPath::Relay;
  chosen_ = nullptr;
  stage_ = Stage::Ready;
}

void LobbyClient::askRelay() {
  dropAttempts(nullptr);
  LobbyMessage m;
  m.kind = LobbyKind::Relay;
  m.match = matchId_;
  tell(m);
  stage_ = Stage::Relaying;
}

void LobbyClient::tell(const LobbyMessage& m) {
  const std::vector<uint8_t> bytes = EncodeLobbyMessage(m);
  ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
  if (p != nullptr && enet_peer_send(lobby_, kLobbyChannel, p) != 0) enet_packet_destroy(p);
}

std::shared_ptr<EnetLink> LobbyClient::TakeLink() {
  if (stage_ != Stage::Ready || host_ == nullptr) return nullptr;
  auto link = std::make_shared<EnetLink>();
  host_->intercept = nullptr;
  link->Adopt(host_, match_, lobby_, std::move(early_), std::move(bridge_));
  if (heardWatchers_) link->NoteLobbyWatchers(watchers_);
  host_ = nullptr;
  lobby_ = match_ = nullptr;
  return link;
}

void LobbyClient::handleLobby(const uint8_t* data, size_t size, uint32_t now) {
  LobbyMessage m;
  if (!DecodeLobbyMessage(data, size, m)) return;
  switch (m.kind) {
    case LobbyKind::Watchers:  // a spectator came before the match did: the link streams
      watchers_ = m;
      heardWatchers_ = true;
      return;
    case LobbyKind::Registered: {
      if (stage_ != Stage::Registering) return;
      public_ = m.seen;
      // A router's port is opened for IPv4 only (over IPv6 nothing stands between).
      if (request_.portMapping && request_.way != LobbyRequest::Way::JoinCode && !mapping_ &&
          !bridge_) {
        // Opened while this side waits, so that the joiner's connect finds it open.
        mapping_ = std::make_unique<PortMapping>();
        PortMappingOptions o;
        o.port = local_.port;
        mapping_->Open(o);
      }
      LobbyMessage ask;
      ask.kind = request_.way == LobbyRequest::Way::HostCode   ? LobbyKind::HostCode
                 : request_.way == LobbyRequest::Way::JoinCode ? LobbyKind::JoinCode
                                                               : LobbyKind::QuickMatch;
      ask.code = request_.code;
      tell(ask);
      stage_ = Stage::Waiting;
      return;
    }
    case LobbyKind::Code:
      if (stage_ == Stage::Waiting && request_.way == LobbyRequest::Way::HostCode)
        code_ = CodeText(m.code);
      return;
    case LobbyKind::Matched:
      if (stage_ != Stage::Waiting) return;
      matchId_ = m.match;
      hosting_ = m.host;
      token_ = m.token;
      peerPublic_ = m.seen;
      peerLocal_ = m.peerLocal;
      punchAtMs_ = now + m.punchInMs;
      lastPunchMs_ = punchAtMs_ - kPunchEveryMs;
      stage_ = Stage::Opening;
      if (request_.forceRelay) askRelay();
      return;
    case LobbyKind::Opened:
      if (stage_ == Stage::Waiting) peerOpened_ = m.seen;  // checked against Matched's
      return;
    case LobbyKind::Relay:
      if ((stage_ != Stage::Opening && stage_ != Stage::Relaying) || m.match != matchId_) return;
      ready(lobby_, MatchPath::Relay);
      return;
    case LobbyKind::Error:
      fail(LobbyErrorText(m.error));
      return;
    case LobbyKind::Bye:
      fail("the lobby closed the connection");
      return;
    default:
      return;  // nothing else is the lobby's to say to a game
  }
}

// Opening: the joiner connects to the host's endpoints; the host opens its router to the
// joiner's with datagrams too short for ENet to read.
void LobbyClient::open(uint32_t now) {
  if (int32_t(now - punchAtMs_) < 0) return;
  if (!hosting_) {
    // Its local endpoint first when it differs (both behind the same router), then its public
    // one once the host's datagrams to this side have left.
    const bool both = !(peerLocal_ == peerPublic_);
    auto connect = [&](const Endpoint& e) {
      ENetAddress a;
      if (!enetAddressOf(e, a)) return;
      ENetPeer* p = enet_host_connect(host_, &a, kLobbyChannels, token_);
      if (p != nullptr) attempts_.push_back(p);
    };
    if (!punching_) {
      punching_ = true;
      // A host this game cannot reach (the other family) is met through the relay at once.
      if (peerPublic_.v6 != (bridge_ != nullptr)) {
        askRelay();
        return;
      }
      if (both) connect(peerLocal_);
      // The port the host's router forwards admits the connect whenever it comes.
      if (peerOpened_.ip == peerPublic_.ip && peerOpened_.port != peerPublic_.port)
        connect(peerOpened_);
    }
    if (!publicTried_ && chosen_ == nullptr && now - punchAtMs_ >= kPublicConnectAfterMs) {
      publicTried_ = true;
      connect(peerPublic_);
    }
    if (chosen_ != nullptr) {
      // The host answered but did not say which way: named by the endpoint it answered at.
      if (now - chosenMs_ > kPathWordMs)
        ready(chosen_, at(chosen_->address, peerLocal_) && !(peerLocal_ == peerPublic_)
                           ? MatchPath::Local
                           : MatchPath::Direct);
      return;
    }
    if (now - punchAtMs_ > request_.directWaitMs) askRelay();
    return;
  }
  if (now - lastPunchMs_ >= kPunchEveryMs) {
    lastPunchMs_ = now;
    const uint8_t knock = 0;
    ENetBuffer buffer;
    buffer.data = const_cast<uint8_t*>(&knock);
    buffer.dataLength = 1;
    for (const Endpoint& e : {peerPublic_, peerLocal_}) {
      ENetAddress a;
      if (enetAddressOf(e, a)) enet_socket_send(host_->socket, &a, &buffer, 1);
    }
    if (bridge_) bridge_->Pump(BridgeClockMs());
  }
  if (now - punchAtMs_ > request_.directWaitMs + kHostExtraWaitMs)
    fail("no direct connection came up, and the lobby did not relay the match");
}

// Which way the joiner's connect came in, by where it came from and what the router lets in.
MatchPath LobbyClient::hostsPath(ENetPeer* p) const {
  if (at(p->address, peerLocal_) && !(peerLocal_ == peerPublic_)) return MatchPath::Local;
  // The router forwards the port the lobby sees, or the one the joiner was told of (it tries
  // that one first).
  if (mapping_ && mapping_->status().state == PortMappingStatus::State::Open)
    return MatchPath::OpenedPort;
  return probed_ ? MatchPath::Direct : MatchPath::Punched;
}

// Once the router's port is open, the lobby is told where, for the joiner.
void LobbyClient::sayOpened() {
  if (openedSaid_ || !mapping_ || (stage_ != Stage::Waiting)) return;
  const PortMappingStatus m = mapping_->status();
  in_addr address{};
  if (m.state != PortMappingStatus::State::Open || m.privateAddress ||
      ClassifyPublicAddress(m.address, address) != PublicAddress::Usable)
    return;
  openedSaid_ = true;
  LobbyMessage said;
  said.kind = LobbyKind::Opened;
  said.seen = {ntohl(address.s_addr), m.port};
  tell(said);
}

std::unique_ptr<PortMapping> LobbyClient::TakeMapping() {
  return std::move(mapping_);
}

void LobbyClient::connected(ENetPeer* p, uint32_t data) {
  if (p == lobby_) {
    LobbyMessage reg;
    reg.kind = LobbyKind::Register;
    reg.matchVersion = request_.matchVersion;
    reg.fingerprint = request_.fingerprint;
    reg.local = local_;
    tell(reg);
    stage_ = Stage::Registering;
    return;
  }
  const bool attempt = std::find(attempts_.begin(), attempts_.end(), p) != attempts_.end();
  if (stage_ == Stage::Opening && !hosting_ && attempt && chosen_ == nullptr) {
    // The host answered one of the connects: the match's path, once the host says which way.
    LobbyMessage direct;
    direct.kind = LobbyKind::Direct;
    direct.match = matchId_;
    tell(direct);
    dropAttempts(p);
    attempts_.push_back(p);
    chosen_ = p;
    chosenMs_ = clockMs();
    return;
  }
  // The host takes only the paired joiner's connects, known by the match's token; the one the
  // joiner kept is the one its first match packet comes on (it may have reached this side by
  // both endpoints).
  if (stage_ == Stage::Opening && hosting_ && !attempt && data == token_ && verified_.size() < 2) {
    verified_.push_back(p);
    verifiedPaths_.push_back(hostsPath(p));
    LobbyMessage said;
    said.kind = LobbyKind::Path;
    said.path = verifiedPaths_.back();
    const std::vector<uint8_t> bytes = EncodeLobbyMessage(said);
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (packet != nullptr && enet_peer_send(p, kLobbyChannel, packet) != 0)
      enet_packet_destroy(packet);
    return;
  }
  enet_peer_reset(p);
}

void LobbyClient::Poll(uint32_t waitMs) {
  if (host_ == nullptr || stage_ == Stage::Ready || stage_ == Stage::Failed) return;
  polling = this;
  ENetEvent e;
  int events = 0;
  // Up to the moment the match's path is ready: what comes after is the link's to read.
  for (int got = ServiceWithBridge(host_, bridge_.get(), &e, waitMs); got > 0;
       got = ++events < kMaxEventsPerPoll && stage_ != Stage::Ready
                 ? enet_host_check_events(host_, &e)
                 : 0) {
    const uint32_t now = clockMs();
    switch (e.type) {
      case ENET_EVENT_TYPE_CONNECT:
        connected(e.peer, e.data);
        break;
      case ENET_EVENT_TYPE_RECEIVE:
        if (e.peer == lobby_ && e.channelID == kLobbyChannel) {
          handleLobby(e.packet->data, e.packet->dataLength, now);
        } else if (e.peer == lobby_ && early_.size() < kMaxEarlyPackets) {
          // The relayed match's first packets, come before the lobby's word that it relays.
          early_.emplace_back(e.packet->data, e.packet->data + e.packet->dataLength);
        } else if (stage_ == Stage::Opening && e.peer == chosen_) {
          LobbyMessage said;
          if (e.channelID != kLobbyChannel) {
            if (early_.size() < kMaxEarlyPackets)
              early_.emplace_back(e.packet->data, e.packet->data + e.packet->dataLength);
          } else if (DecodeLobbyMessage(e.packet->data, e.packet->dataLength, said) &&
                     said.kind == LobbyKind::Path) {
            ready(chosen_, said.path);
          }
        } else if (stage_ == Stage::Opening && e.channelID != kLobbyChannel) {
          const auto v = std::find(verified_.begin(), verified_.end(), e.peer);
          if (v != verified_.end()) {
            early_.emplace_back(e.packet->data, e.packet->data + e.packet->dataLength);
            ready(e.peer, verifiedPaths_[size_t(v - verified_.begin())]);
          }
        }
        enet_packet_destroy(e.packet);
        break;
      case ENET_EVENT_TYPE_DISCONNECT: {
        const auto v = std::find(verified_.begin(), verified_.end(), e.peer);
        if (v != verified_.end()) {
          verifiedPaths_.erase(verifiedPaths_.begin() + (v - verified_.begin()));
          verified_.erase(v);
        }
        if (e.peer == chosen_) chosen_ = nullptr;
        if (e.peer == lobby_) {
          lobby_ = nullptr;
          fail(stage_ == Stage::Connecting ? "the lobby did not answer"
                                           : "the lobby closed the connection");
        }
        break;
      }
      case ENET_EVENT_TYPE_NONE:
        break;
    }
  }
  polling = nullptr;
  sayOpened();
  if (stage_ == Stage::Opening) open(clockMs());
  if (stage_ == Stage::Connecting && clockMs() - startMs_ > kLobbyAnswerMs)
    fail("the lobby did not answer");
}

bool MeetThroughLobby(const LobbyRequest& request, uint32_t waitMs,
                      const std::function<void(const std::string&)>& onCode,
                      const std::function<void(const std::string&)>& onRouter,
                      LobbyMeeting& met, std::string& error) {
  LobbyClient client;
  if (!client.Start(request, error)) return false;
  bool codeSaid = false;
  uint32_t routerSaid = 0;
  auto sayRouter = [&] {
    if (client.mapping() == nullptr || client.mapping()->changes() == routerSaid) return;
    routerSaid = client.mapping()->changes();
    const std::string text = PortMappingText(client.mapping()->status());
    if (onRouter && !text.empty()) onRouter(text);
  };
  for (const uint32_t until = clockMs() + waitMs; client.stage() != LobbyClient::Stage::Ready &&
                                                  client.stage() != LobbyClient::Stage::Failed &&
                                                  int32_t(until - clockMs()) > 0;) {
    client.Poll(10);
    sayRouter();
    if (!codeSaid && !client.code().empty()) {
      codeSaid = true;
      if (onCode) onCode(client.code());
    }
  }
  if (client.stage() != LobbyClient::Stage::Ready) {
    error = client.stage() == LobbyClient::Stage::Failed ? client.error()
            : client.stage() == LobbyClient::Stage::Connecting
                ? "the lobby at " + request.address + ":" + std::to_string(request.port) +
                      " did not answer"
                : "nobody came through the lobby in time";
    return false;
  }
  met.hosting = client.hosting();
  met.path = client.path();
  met.mapping = client.TakeMapping();
  met.link = client.TakeLink();
  return met.link != nullptr;
}

bool MeetThroughLobby(const LobbyRequest& request, uint32_t waitMs,
                      const std::function<void(const std::string&)>& onCode,
                      std::shared_ptr<EnetLink>& link, bool& hosting, bool& relayed,
                      std::string& error) {
  LobbyMeeting met;
  if (!MeetThroughLobby(request, waitMs, onCode, nullptr, met, error)) return false;
  link = std::move(met.link);
  hosting = met.hosting;
  relayed = met.path == MatchPath::Relay;
  return true;
}
