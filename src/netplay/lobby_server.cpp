// The lobby: registrations, codes, quick match, rendezvous and the relay over one ENet host.
#include "netplay/lobby_server.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <poll.h>
#include <sodium.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <list>
#include <map>
#include <unordered_map>
#include <vector>

#include "netplay/enet_link.h"
#include "netplay/match_key.h"
#include "netplay/packets.h"
#include "netplay/udp_bridge.h"

namespace {

uint32_t clockMs() {
  return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

// A game that has not registered by then, or one being let go that lingers, is dropped.
constexpr uint32_t kRegisterWithinMs = 3000;
constexpr uint32_t kClosingMs = 3000;
// How long a watched match's host may go on streaming after its joiner left.
constexpr uint32_t kStreamEndGraceMs = 3000;
// Both sides of a match start opening their path this long after the lobby tells them, less
// half their round trip, so that their first datagrams cross at about the same moment.
constexpr uint32_t kPunchLeadMs = 400;
constexpr int kMaxEventsPerService = 20000;
constexpr uint32_t kTimerEveryMs = 100;
// The largest packet: a lobby message, or a relayed match packet with its tag.
constexpr size_t kMaxPacket = std::max(kMaxLobbyPacketBytes, kMaxPacketBytes + kTagBytes);
constexpr size_t kMaxWaiting = 64 * 1024;  // what may wait to be read from one game
// Relayed packets waiting to go to one game: past this many (it does not keep up, or does not
// acknowledge), more are dropped, so that a pair cannot pile them up in the lobby.
constexpr size_t kMaxRelayBacklog = 256;
constexpr size_t kShardPeers = ENET_PROTOCOL_MAXIMUM_PEER_ID;  // 4095, ENet's most a host
constexpr size_t kMaxShards = 8;

// A budget that fills at `perSecond` (a fraction allowed) up to `burst`.
struct Bucket {
  double tokens = 0;  // below zero once charged past it
  uint32_t lastMs = 0;
  bool started = false;  // full at its first use
  bool take(uint32_t nowMs, double perSecond, double burst, double cost = 1) {
    if (!started) {
      started = true;
      tokens = burst;
      lastMs = nowMs;
    }
    tokens = std::min(burst, tokens + double(nowMs - lastMs) * perSecond / 1000.0);
    lastMs = nowMs;
    if (tokens < cost) return false;
    tokens -= cost;
    return true;
  }
  // Taken whether or not there is enough (what comes after waits for the budget to refill).
  void charge(uint32_t nowMs, double perSecond, double burst, double cost) {
    if (!take(nowMs, perSecond, burst, cost)) tokens -= cost;
  }
};

uint64_t codeKey(const MatchCode& c) {
  uint64_t k = 0;
  for (char l : c) k = k << 8 | uint8_t(l);
  return k;
}

// The limits' key of an address: an IPv4 address as it is; an IPv6 one by its /64 (what one
// home or host is given), the top bit set (IPv6's unicast addresses start with 001, so no two
// in use share a key).
uint64_t addressKey(const Endpoint& e) {
  if (!e.v6) return e.ip;
  uint64_t k = 0;
  for (size_t i = 0; i < 8; ++i) k = k << 8 | e.ip6[i];
  return k | uint64_t(1) << 63;
}

}  // namespace

struct LobbyState {
  LobbySettings settings;
  // One ENet host holds at most 4095 peers: a lobby for more is several hosts sharing one UDP
  // port (SO_REUSEPORT; the kernel keeps each game's datagrams on one of them). A game's number
  // is its host's index times kShardPeers and its peer's index.
  std::vector<ENetHost*> hosts;
  size_t shardPeers = 0;
  uint16_t port = 0;
  int probeSocket = -1;  // on another port: its datagrams are none of a game's flows
  int probeSocket6 = -1;
  // Games over IPv6 come through the bridge, each at a loopback port of its own.
  std::unique_ptr<UdpBridge> bridge;
  size_t ipv6 = 0;

  enum class Stage : uint8_t {
    Free,
    Connected,
    Idle,
    Hosting,
    Waiting,
    Meeting,
    Live,
    Watching,
    Closing
  };
  struct Client {
    Stage stage = Stage::Free;
    uint32_t sinceMs = 0;  // of the stage
    Endpoint seen;
    Endpoint local;
    Endpoint opened;  // what its router forwards to it, when it said
    uint16_t bridged = 0;  // over IPv6: its loopback port on the bridge
    uint16_t matchVersion = 0;
    uint64_t fingerprint = 0;
    uint64_t code = 0;                   // Hosting
    uint32_t match = 0;                  // Meeting, Live, Watching
    std::list<size_t>::iterator queued;  // Waiting
    Bucket messages;
    Bucket watchBudget;  // Watching: the stream's bytes sent to it
  };
  std::vector<Client> clients;  // by the ENet peer's index

  struct Address {
    size_t peers = 0;
    size_t relays = 0;  // relayed matches its games take part in (a game each)
    size_t watchers = 0;
    uint32_t lastMs = 0;
    Bucket registrations;
    Bucket codeTries;
  };
  std::unordered_map<uint64_t, Address> addresses;

  std::unordered_map<uint64_t, size_t> codes;  // code -> its host's client
  // Quick match: the waiting games of each match version and content, first come first.
  struct Plays {
    uint16_t matchVersion;
    uint64_t fingerprint;
    bool operator==(const Plays&) const = default;
  };
  struct PlaysHash {
    size_t operator()(const Plays& p) const {
      return std::hash<uint64_t>()(p.fingerprint ^ p.matchVersion);
    }
  };
  std::unordered_map<Plays, std::list<size_t>, PlaysHash> queues;
  size_t waiting = 0;

  struct Match {
    size_t host = 0, joiner = 0;
    uint32_t sinceMs = 0;
    bool direct = false, relayed = false;
    Bucket relayBudget;
    std::vector<size_t> watchers;
    // The joiner left a watched match first: the host's stream still goes to the watchers
    // until the host leaves, or kStreamEndGraceMs after.
    bool joinerLeft = false;
    uint32_t joinerLeftMs = 0;
  };
  std::map<uint32_t, Match> matches;  // by id, in order for the list's pages
  size_t relays = 0;
  size_t live = 0;  // connected games
  size_t watching = 0;

  LobbyCounts counted;
  uint32_t lastTimersMs = 0;

  void log(const char* event, const std::string& words) {
    if (settings.log == nullptr) return;
    std::fprintf(settings.log, "lobby event=%s%s%s\n", event, words.empty() ? "" : " ",
                 words.c_str());
    std::fflush(settings.log);
  }
  // The probe, twice (a datagram may be lost), to a game's public endpoint.
  void probe(const Endpoint& to) {
    if (to.v6) {
      if (probeSocket6 < 0) return;
      const sockaddr_in6 at = SocketAddressOf(to);
      for (int i = 0; i < 2; ++i)
        ::sendto(probeSocket6, kLobbyProbe, sizeof kLobbyProbe, MSG_DONTWAIT,
                 reinterpret_cast<const sockaddr*>(&at), sizeof at);
      return;
    }
    if (probeSocket < 0) return;
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(to.ip);
    at.sin_port = htons(to.port);
    for (int i = 0; i < 2; ++i)
      ::sendto(probeSocket, kLobbyProbe, sizeof kLobbyProbe, MSG_DONTWAIT,
               reinterpret_cast<sockaddr*>(&at), sizeof at);
  }
  // Where a game is, as this lobby sees it: the IPv6 endpoint behind a bridge's loopback port.
  Endpoint seenOf(const ENetPeer* p, uint16_t& bridgedPort) const {
    bridgedPort = 0;
    if (bridge && p->address.host == htonl(INADDR_LOOPBACK))
      if (const sockaddr_in6* remote = bridge->Remote(p->address.port)) {
        bridgedPort = p->address.port;
        return EndpointOf(*remote);
      }
    Endpoint e;
    e.ip = ntohl(p->address.host);
    e.port = p->address.port;
    return e;
  }
  ENetPeer* peer(size_t c) { return &hosts[c / kShardPeers]->peers[c % kShardPeers]; }
  std::string who(size_t c) { return "peer=" + EndpointText(clients[c].seen); }

  void send(size_t c, const LobbyMessage& m) {
    const std::vector<uint8_t> bytes = EncodeLobbyMessage(m);
    ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (p != nullptr && enet_peer_send(peer(c), kLobbyChannel, p) != 0) enet_packet_destroy(p);
  }
  void sendError(size_t c, LobbyError e) {
    LobbyMessage m;
    m.kind = LobbyKind::Error;
    m.error = e;
    send(c, m);
  }
  // After what was sent to it, the game is let go.
  void close(size_t c, const char* why) {
    Client& cl = clients[c];
    if (cl.stage == Stage::Free || cl.stage == Stage::Closing) return;
    log("close", who(c) + " reason=" + why);
    leaveTables(c, why);
    cl.stage = Stage::Closing;
    cl.sinceMs = clockMs();
    enet_peer_disconnect_later(peer(c), 0);
  }
  void stage(size_t c, Stage s) {
    clients[c].stage = s;
    clients[c].sinceMs = clockMs();
  }

  // The game leaves its code, its wait or its match (the other side of which is let go too).
  void leaveTables(size_t c, const char* why) {
    Client& cl = clients[c];
    if (cl.stage == Stage::Hosting) {
      codes.erase(cl.code);
      cl.code = 0;
    } else if (cl.stage == Stage::Waiting) {
      const Plays plays{cl.matchVersion, cl.fingerprint};
      auto q = queues.find(plays);
      if (q != queues.end()) {
        q->second.erase(cl.queued);
        --waiting;
        if (q->second.empty()) queues.erase(q);
      }
    } else if (cl.stage == Stage::Watching) {
      unwatch(c);
    } else if (cl.stage == Stage::Meeting || cl.stage == Stage::Live) {
      auto m = matches.find(cl.match);
      if (m != matches.end()) {
        const bool hostLeaves = m->second.host == c;
        if (!hostLeaves && cl.stage == Stage::Live && !m->second.watchers.empty()) {
          // The end of the battle may still be on its way from the host to its watchers.
          m->second.joinerLeft = true;
          m->second.joinerLeftMs = clockMs();
          if (m->second.relayed)
            if (Address* a = addressOf(c); a != nullptr && a->relays > 0) --a->relays;
          cl.match = 0;
          return;
        }
        const size_t other = hostLeaves ? m->second.joiner : m->second.host;
        const bool otherGone = hostLeaves && m->second.joinerLeft;
        endMatch(m, why);
        if (!otherGone) {
          if (clients[other].stage == Stage::Meeting) sendError(other, LobbyError::PeerLeft);
          close(other, "peer_left");
        }
      }
    }
    cl.match = 0;
  }
  // The limits' record of a game's address (kept while a game of it is connected).
  Address* addressOf(size_t c) {
    auto a = addresses.find(addressKey(clients[c].seen));
    return a == addresses.end() ? nullptr : &a->second;
  }
  size_t relaysFrom(size_t c) {
    const Address* a = addressOf(c);
    return a == nullptr ? 0 : a->relays;
  }
  // The watcher leaves its match's watchers; the host is told how many are left.
  void unwatch(size_t c) {
    Client& cl = clients[c];
    if (Address* a = addressOf(c); a != nullptr && a->watchers > 0) --a->watchers;
    --watching;
    auto m = matches.find(cl.match);
    cl.match = 0;
    if (m == matches.end()) return;
    std::vector<size_t>& w = m->second.watchers;
    w.erase(std::remove(w.begin(), w.end(), c), w.end());
    tellWatchers(m->second, false);
  }
  void tellWatchers(const Match& m, bool fresh) {
    LobbyMessage out;
    out.kind = LobbyKind::Watchers;
    out.total = uint16_t(m.watchers.size());
    out.first = fresh ? 1 : 0;
    send(m.host, out);
  }
  // The match's host sent one message of its stream: on to each watcher within its budget; one
  // that is past it, or whose packets pile up, is let go.
  void stream(size_t c, const LobbyMessage& m, uint32_t now) {
    const Client& cl = clients[c];
    auto found = cl.stage == Stage::Live ? matches.find(cl.match) : matches.end();
    if (found == matches.end() || found->second.host != c || found->second.watchers.empty()) {
      ++counted.dropped;
      return;
    }
    const std::vector<size_t> watchers = found->second.watchers;
    const double bytes = double(m.payload.size() + 3);
    for (const size_t w : watchers) {
      Client& wl = clients[w];
      if (!wl.watchBudget.take(now, settings.watchBytesPerSecond, settings.watchBurstBytes,
                               bytes) ||
          backlogOf(w) >= kMaxRelayBacklog) {
        ++counted.watchersDropped;
        log("watch_dropped", who(w) + " match=" + std::to_string(wl.match));
        close(w, "watch_behind");
        continue;
      }
      send(w, m);
      ++counted.streamed;
    }
  }
  size_t backlogOf(size_t c) {
    size_t backlog = 0;
    ENetPeer* to = peer(c);
    for (ENetList* list : {&to->outgoingCommands, &to->sentReliableCommands})
      for (ENetListIterator i = enet_list_begin(list);
           i != enet_list_end(list) && backlog < kMaxRelayBacklog; i = enet_list_next(i))
        ++backlog;
    return backlog;
  }
  void endMatch(std::map<uint32_t, Match>::iterator m, const char* why) {
    // Its watchers are told, after what was sent to them, and let go.
    for (const size_t w : std::vector<size_t>(m->second.watchers)) {
      sendError(w, LobbyError::WatchEnded);
      close(w, "watch_ended");
    }
    if (m->second.relayed) {
      --relays;
      for (const size_t side : {m->second.host, m->second.joiner}) {
        if (side == m->second.joiner && m->second.joinerLeft) continue;  // counted as it left
        if (Address* a = addressOf(side); a != nullptr && a->relays > 0) --a->relays;
      }
    }
    log("match_end", "match=" + std::to_string(m->first) + " reason=" + why);
    matches.erase(m);
  }

  Address* address(uint64_t key, uint32_t now) {
    auto a = addresses.find(key);
    if (a == addresses.end()) {
      // Full: an address no game is connected from makes room; with none, nobody more.
      if (addresses.size() >= settings.maxPeers * 2) {
        auto idle = std::find_if(addresses.begin(), addresses.end(),
                                 [](const auto& e) { return e.second.peers == 0; });
        if (idle == addresses.end()) return nullptr;
        addresses.erase(idle);
      }
      a = addresses.emplace(key, Address{}).first;
    }
    a->second.lastMs = now;
    return &a->second;
  }

  void connected(size_t c, uint32_t now) {
    ENetPeer* p = peer(c);
    uint16_t bridged = 0;
    const Endpoint seen = seenOf(p, bridged);
    Address* a = address(addressKey(seen), now);
    if (a == nullptr || a->peers >= settings.peersPerAddress || live >= settings.maxPeers) {
      enet_peer_reset(p);
      if (bridged != 0) bridge->Forget(bridged);
      ++counted.rateLimited;
      return;
    }
    ++a->peers;
    ++live;
    clients[c] = {};
    clients[c].seen = seen;
    clients[c].bridged = bridged;
    if (bridged != 0) ++ipv6;
    stage(c, Stage::Connected);
    // A game that stays silent is not waited on for as long as ENet would.
    enet_peer_timeout(p, 0, 5000, 15000);
  }

  void disconnected(size_t c) {
    Client& cl = clients[c];
    if (cl.stage == Stage::Free) return;
    if (cl.stage != Stage::Closing) {
      log("leave", who(c));
      leaveTables(c, "left");
    }
    auto a = addresses.find(addressKey(cl.seen));
    if (a != addresses.end() && a->second.peers > 0) --a->second.peers;
    --live;
    if (cl.bridged != 0) {
      bridge->Forget(cl.bridged);
      --ipv6;
    }
    cl = {};
  }

  uint32_t newMatchId() {
    for (;;) {
      const uint32_t id = randombytes_random();
      if (id != 0 && matches.count(id) == 0) return id;
    }
  }

  // Pairs two games: both are told the other's endpoints and when to open the path.
  void pair(size_t hostSide, size_t joinSide, const char* how) {
    const uint32_t id = newMatchId();
    Match& m = matches[id];
    m.host = hostSide;
    m.joiner = joinSide;
    m.sinceMs = clockMs();
    const uint32_t token = randombytes_random();
    for (const size_t c : {hostSide, joinSide}) {
      const size_t other = c == hostSide ? joinSide : hostSide;
      stage(c, Stage::Meeting);
      clients[c].match = id;
      LobbyMessage out;
      out.kind = LobbyKind::Matched;
      out.match = id;
      out.host = c == hostSide;
      out.seen = clients[other].seen;
      out.peerLocal = clients[other].local;
      out.token = token;
      if (clients[other].opened.port != 0) {
        LobbyMessage opened;
        opened.kind = LobbyKind::Opened;
        opened.seen = clients[other].opened;
        send(c, opened);
      }
      const uint32_t halfTrip = peer(c)->roundTripTime / 2;
      out.punchInMs = uint16_t(kPunchLeadMs - std::min(halfTrip, kPunchLeadMs));
      send(c, out);
    }
    log("matched", "match=" + std::to_string(id) + " by=" + how +
                       " host=" + EndpointText(clients[hostSide].seen) +
                       " joiner=" + EndpointText(clients[joinSide].seen));
  }

  void handle(size_t c, const LobbyMessage& m, uint32_t now) {
    Client& cl = clients[c];
    if (m.kind == LobbyKind::Bye) {
      close(c, "bye");
      return;
    }
    if (cl.stage == Stage::Connected) {
      if (m.kind != LobbyKind::Register) {
        sendError(c, LobbyError::NotRegistered);
        close(c, "not_registered");
        return;
      }
      Address* a = address(addressKey(cl.seen), now);
      if (a == nullptr || !a->registrations.take(now, settings.registrationsPerMinute / 60.0,
                                                 settings.registrationsPerMinute)) {
        ++counted.rateLimited;
        sendError(c, LobbyError::RateLimited);
        close(c, "registrations_rate");
        return;
      }
      if (m.version != kLobbyProtocolVersion) {
        sendError(c, LobbyError::Version);
        close(c, "version");
        return;
      }
      cl.matchVersion = m.matchVersion;
      cl.fingerprint = m.fingerprint;
      cl.local = m.local;
      stage(c, Stage::Idle);
      LobbyMessage out;
      out.kind = LobbyKind::Registered;
      out.seen = cl.seen;
      send(c, out);
      probe(cl.seen);
      log("register", who(c) + " local=" + EndpointText(m.local) +
                          " match_version=" + std::to_string(m.matchVersion));
      return;
    }
    if (cl.stage == Stage::Watching) {
      ++counted.watchersDropped;
      close(c, "watcher_spoke");
      return;
    }
    switch (m.kind) {
      case LobbyKind::Watch: {
        if (cl.stage != Stage::Idle) break;
        auto found = matches.find(m.match);
        if (found == matches.end() || (!found->second.direct && !found->second.relayed)) {
          sendError(c, LobbyError::NoSuchMatch);
          return;
        }
        Match& match = found->second;
        Address* a = addressOf(c);
        if (a == nullptr || match.watchers.size() >= settings.watchersPerMatch ||
            a->watchers >= settings.watchersPerAddress) {
          sendError(c, LobbyError::WatchersFull);
          log("watchers_full", who(c) + " match=" + std::to_string(m.match));
          return;
        }
        ++a->watchers;
        ++watching;
        match.watchers.push_back(c);
        cl.match = m.match;
        cl.watchBudget = {};
        stage(c, Stage::Watching);
        tellWatchers(match, true);
        log("watch", who(c) + " match=" + std::to_string(m.match) +
                         " watchers=" + std::to_string(match.watchers.size()));
        return;
      }
      case LobbyKind::HostCode: {
        if (cl.stage != Stage::Idle) break;
        if (codes.size() >= settings.maxPeers) {
          sendError(c, LobbyError::Full);
          return;
        }
        MatchCode code{};
        uint64_t key = 0;
        do {
          for (char& l : code) l = kCodeAlphabet[randombytes_uniform(kCodeAlphabetSize)];
          key = codeKey(code);
        } while (codes.count(key) != 0);
        codes[key] = c;
        cl.code = key;
        stage(c, Stage::Hosting);
        LobbyMessage out;
        out.kind = LobbyKind::Code;
        out.code = code;
        send(c, out);
        log("host_code", who(c));
        return;
      }
      case LobbyKind::JoinCode: {
        if (cl.stage != Stage::Idle) break;
        Address* a = address(addressKey(cl.seen), now);
        if (a == nullptr || !a->codeTries.take(now, settings.codeTriesPerMinute / 60.0,
                                               std::max(1u, settings.codeTriesPerMinute / 2))) {
          ++counted.rateLimited;
          sendError(c, LobbyError::RateLimited);
          log("code_rate_limited", who(c));
          return;
        }
        auto found = codes.find(codeKey(m.code));
        if (found == codes.end()) {
          sendError(c, LobbyError::NoSuchCode);
          log("no_such_code", who(c));
          return;
        }
        const size_t hostSide = found->second;
        if (clients[hostSide].matchVersion != cl.matchVersion ||
            clients[hostSide].fingerprint != cl.fingerprint) {
          sendError(c, LobbyError::Content);
          log("code_content_differs", who(c));
          return;
        }
        codes.erase(found);
        clients[hostSide].code = 0;
        pair(hostSide, c, "code");
        return;
      }
      case LobbyKind::QuickMatch: {
        if (cl.stage != Stage::Idle) break;
        const Plays plays{cl.matchVersion, cl.fingerprint};
        auto q = queues.find(plays);
        if (q != queues.end() && !q->second.empty()) {
          // The one waiting longest hosts.
          const size_t first = q->second.front();
          q->second.pop_front();
          --waiting;
          if (q->second.empty()) queues.erase(q);
          pair(first, c, "quick");
          return;
        }
        if (waiting >= settings.maxPeers) {
          sendError(c, LobbyError::Full);
          return;
        }
        std::list<size_t>& line = queues[plays];
        cl.queued = line.insert(line.end(), c);
        ++waiting;
        stage(c, Stage::Waiting);
        log("quick_wait", who(c));
        return;
      }
      case LobbyKind::Opened:
        // Only a port of the address the game is seen at: the joiner is not sent elsewhere.
        if ((cl.stage != Stage::Idle && cl.stage != Stage::Hosting &&
             cl.stage != Stage::Waiting) ||
            !SameAddress(m.seen, cl.seen))
          break;
        cl.opened = m.seen;
        log("opened", who(c) + " opened=" + EndpointText(m.seen));
        return;
      case LobbyKind::Direct:
      case LobbyKind::Relay: {
        auto found = matches.find(cl.match);
        if ((cl.stage != Stage::Meeting && cl.stage != Stage::Live) || m.match != cl.match ||
            found == matches.end())
          break;
        Match& match = found->second;
        if (match.direct || match.relayed) return;  // said already, by the other side
        if (m.kind == LobbyKind::Direct) {
          match.direct = true;
        } else if (const size_t adds =
                       SameAddress(clients[match.host].seen, clients[match.joiner].seen) ? 2 : 1;
                   relays >= settings.maxRelays ||
                   relaysFrom(match.host) + adds > settings.relaysPerAddress ||
                   relaysFrom(match.joiner) + adds > settings.relaysPerAddress) {
          // Both are told, and let go (the match goes with them).
          for (const size_t side : {match.host, match.joiner})
            sendError(side, LobbyError::RelayFull);
          close(c, "relay_full");
          return;
        } else {
          match.relayed = true;
          ++relays;
          for (const size_t side : {match.host, match.joiner})
            if (Address* a = addressOf(side)) ++a->relays;
          LobbyMessage out;
          out.kind = LobbyKind::Relay;
          out.match = m.match;
          for (const size_t side : {match.host, match.joiner}) send(side, out);
        }
        stage(match.host, Stage::Live);
        stage(match.joiner, Stage::Live);
        log(m.kind == LobbyKind::Direct ? "direct" : "relay", "match=" + std::to_string(m.match));
        return;
      }
      case LobbyKind::ListMatches: {
        if (cl.stage != Stage::Idle) break;
        cl.sinceMs = now;  // a spectator looking stays
        LobbyMessage out;
        out.kind = LobbyKind::Matches;
        size_t live = 0;
        for (const auto& [id, match] : matches) {
          if (!match.direct && !match.relayed) continue;
          if (live >= m.first && out.matches.size() < kMaxListedMatches) {
            ListedMatch l;
            l.id = id;
            l.host = clients[match.host].seen;
            l.relayed = match.relayed;
            l.ageSeconds = uint16_t(std::min<uint32_t>((now - match.sinceMs) / 1000, 65535));
            l.matchVersion = clients[match.host].matchVersion;
            l.fingerprint = clients[match.host].fingerprint;
            out.matches.push_back(l);
          }
          ++live;
        }
        out.total = uint16_t(std::min<size_t>(live, 65535));
        out.first = uint16_t(std::min<size_t>(m.first, out.total - out.matches.size()));
        send(c, out);
        return;
      }
      default:
        break;
    }
    // Well formed, but not for this game to ask now (or never a game's to say at all).
    ++counted.dropped;
    sendError(c, LobbyError::NotNow);
  }

  // A match packet: forwarded to the other side of a relayed match, within its budget.
  void relay(size_t c, ENetPacket* packet, uint8_t channel, uint32_t now) {
    const Client& cl = clients[c];
    auto found = cl.stage == Stage::Live ? matches.find(cl.match) : matches.end();
    if (found == matches.end() || !found->second.relayed || found->second.joinerLeft) {
      ++counted.dropped;
      enet_packet_destroy(packet);
      return;
    }
    Match& m = found->second;
    const size_t other = m.host == c ? m.joiner : m.host;
    // Past the match's bandwidth its unsequenced packets (inputs and checksums, which the match
    // repeats) are dropped; its reliable ones (the handshake, picks, goodbyes) go on, charged,
    // so that a relayed match never loses one.
    const double rate = settings.relayBytesPerSecond;
    const double bytes = double(packet->dataLength);
    if ((packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0) {
      m.relayBudget.charge(now, rate, rate, bytes);
    } else if (!m.relayBudget.take(now, rate, rate, bytes)) {
      ++counted.relayDropped;
      enet_packet_destroy(packet);
      return;
    }
    size_t backlog = 0;
    ENetPeer* to = peer(other);
    for (ENetListIterator i = enet_list_begin(&to->outgoingCommands);
         i != enet_list_end(&to->outgoingCommands) && backlog < kMaxRelayBacklog;
         i = enet_list_next(i))
      ++backlog;
    if (backlog >= kMaxRelayBacklog) {
      ++counted.relayDropped;
      enet_packet_destroy(packet);
      return;
    }
    // The same packet goes on, reliable or unsequenced as it came, on the same channel.
    if (enet_peer_send(peer(other), channel, packet) != 0) {
      enet_packet_destroy(packet);
      ++counted.relayDropped;
      return;
    }
    ++counted.relayedPackets;
  }

  void received(size_t c, uint8_t channel, ENetPacket* packet, uint32_t now) {
    Client& cl = clients[c];
    if (cl.stage == Stage::Free || cl.stage == Stage::Closing) {
      enet_packet_destroy(packet);
      return;
    }
    if (channel != kLobbyChannel) {
      relay(c, packet, channel, now);
      return;
    }
    LobbyMessage m;
    const bool ok = DecodeLobbyMessage(packet->data, packet->dataLength, m);
    enet_packet_destroy(packet);
    if (!ok) {
      ++counted.dropped;
      return;
    }
    // The stream is paid for by its watchers' budgets, not by the host's messages.
    if (m.kind == LobbyKind::Stream) {
      stream(c, m, now);
      return;
    }
    if (!cl.messages.take(now, settings.messagesPerSecond, settings.messagesPerSecond * 2.0)) {
      ++counted.rateLimited;
      return;
    }
    handle(c, m, now);
  }

  void timers(uint32_t now) {
    for (auto m = matches.begin(); m != matches.end();) {
      auto next = std::next(m);
      if (m->second.joinerLeft && now - m->second.joinerLeftMs > kStreamEndGraceMs) {
        const size_t host = m->second.host;
        close(host, "peer_left");  // ends the match and lets its watchers go
      }
      m = next;
    }
    for (size_t c = 0; c < clients.size(); ++c) {
      Client& cl = clients[c];
      const uint32_t age = now - cl.sinceMs;
      switch (cl.stage) {
        case Stage::Connected:
          if (age > kRegisterWithinMs) close(c, "silent");
          break;
        case Stage::Closing:
          if (age > kClosingMs) {
            enet_peer_reset(peer(c));
            disconnected(c);
          }
          break;
        case Stage::Idle:
          if (age > settings.waitLifeMs) close(c, "idle");
          break;
        case Stage::Hosting:
        case Stage::Waiting:
          if (age > (cl.stage == Stage::Hosting ? settings.codeLifeMs : settings.waitLifeMs)) {
            log(cl.stage == Stage::Hosting ? "code_expired" : "wait_expired", who(c));
            leaveTables(c, "expired");
            stage(c, Stage::Idle);
            sendError(c, LobbyError::Expired);
          }
          break;
        case Stage::Meeting:
          if (age > settings.meetLifeMs) {
            sendError(c, LobbyError::Expired);
            close(c, "meeting_expired");
          }
          break;
        case Stage::Free:
        case Stage::Live:
        case Stage::Watching:  // until its match ends
          break;
      }
    }
  }
};

LobbyServer::LobbyServer() : s_(std::make_unique<LobbyState>()) {}

LobbyServer::~LobbyServer() {
  for (ENetHost* h : s_->hosts) enet_host_destroy(h);
  if (s_->probeSocket >= 0) ::close(s_->probeSocket);
  if (s_->probeSocket6 >= 0) ::close(s_->probeSocket6);
}

namespace {

// An ENet host on a socket of our own bound to address, shared with the lobby's other hosts.
ENetHost* sharedPortHost(const ENetAddress& address, size_t peers) {
  ENetHost* h = enet_host_create(nullptr, peers, kLobbyChannels, 0, 0);
  if (h == nullptr) return nullptr;
  const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
  const int one = 1;
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = address.host;
  at.sin_port = htons(address.port);
  if (s < 0 || ::setsockopt(s, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one) != 0 ||
      ::bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
    if (s >= 0) ::close(s);
    enet_host_destroy(h);
    return nullptr;
  }
  enet_socket_destroy(h->socket);
  h->socket = s;
  enet_socket_set_option(s, ENET_SOCKOPT_NONBLOCK, 1);
  enet_socket_set_option(s, ENET_SOCKOPT_RCVBUF, ENET_HOST_RECEIVE_BUFFER_SIZE);
  enet_socket_set_option(s, ENET_SOCKOPT_SNDBUF, ENET_HOST_SEND_BUFFER_SIZE);
  enet_socket_get_address(s, &h->address);
  return h;
}

}  // namespace

bool LobbyServer::Start(const LobbySettings& settings, std::string& error) {
  if (!StartEnet(error) || !StartCrypto(error)) return false;
  s_->settings = settings;
  s_->settings.maxPeers = std::clamp<size_t>(settings.maxPeers, 2, kMaxLobbyPeers);
  const size_t shards = (s_->settings.maxPeers + kShardPeers - 1) / kShardPeers;
  // Each host of several takes what the kernel sends it, up to ENet's most; the lobby's own
  // count keeps to maxPeers.
  s_->shardPeers = shards == 1 ? s_->settings.maxPeers : kShardPeers;
  ENetAddress address;
  address.host = htonl(settings.bindIp);
  address.port = settings.port;
  for (size_t i = 0; i < shards; ++i) {
    ENetHost* h = shards == 1 ? enet_host_create(&address, s_->shardPeers, kLobbyChannels, 0, 0)
                              : sharedPortHost(address, s_->shardPeers);
    if (h == nullptr) {
      error = "cannot listen on port " + std::to_string(settings.port) + " (is it in use?)";
      return false;
    }
    s_->hosts.push_back(h);
    h->maximumPacketSize = kMaxPacket;
    h->maximumWaitingData = kMaxWaiting;
    h->duplicatePeers = std::min(s_->shardPeers, std::max<size_t>(1, settings.peersPerAddress));
    // The first host's port (a free one when 0 was asked) is the others'.
    if (i == 0) address.port = s_->port = h->address.port;
  }
  s_->clients.assign(shards * kShardPeers, {});
  // The probe's socket, on the lobby's address and a free port (none: games are not probed).
  s_->probeSocket = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in probeAt{};
  probeAt.sin_family = AF_INET;
  probeAt.sin_addr.s_addr = htonl(settings.bindIp);
  if (s_->probeSocket >= 0 &&
      ::bind(s_->probeSocket, reinterpret_cast<sockaddr*>(&probeAt), sizeof probeAt) != 0) {
    ::close(s_->probeSocket);
    s_->probeSocket = -1;
  }
  // IPv6 on the same port, through the bridge to the hosts' sockets on the loopback (which only
  // a lobby bound to every address has).
  if (settings.bindIp == 0 && settings.maxIpv6Peers > 0) {
    s_->bridge = std::make_unique<UdpBridge>();
    s_->bridge->SetCapacity(std::min(settings.maxIpv6Peers, s_->settings.maxPeers));
    switch (s_->bridge->Listen(s_->port, s_->port, error)) {
      case UdpBridge::Opened::Yes:
        break;
      case UdpBridge::Opened::NoIpv6:
        s_->bridge.reset();
        break;
      case UdpBridge::Opened::Failed:
        return false;
    }
  }
  if (s_->bridge) {
    // Every IPv6 game is at the loopback address to ENet, which would count them all as one
    // address's: the lobby's own count per address (peersPerAddress) is what holds them.
    for (ENetHost* h : s_->hosts) h->duplicatePeers = s_->shardPeers;
    s_->probeSocket6 = ::socket(AF_INET6, SOCK_DGRAM, 0);
    const int on = 1;
    sockaddr_in6 any6{};
    any6.sin6_family = AF_INET6;
    any6.sin6_addr = in6addr_any;
    if (s_->probeSocket6 >= 0 &&
        (::setsockopt(s_->probeSocket6, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on) != 0 ||
         ::bind(s_->probeSocket6, reinterpret_cast<sockaddr*>(&any6), sizeof any6) != 0)) {
      ::close(s_->probeSocket6);
      s_->probeSocket6 = -1;
    }
  }
  s_->lastTimersMs = clockMs();
  s_->log("listening", "port=" + std::to_string(s_->port) +
                           " max_peers=" + std::to_string(s_->settings.maxPeers) +
                           " max_relays=" + std::to_string(settings.maxRelays) +
                           " ipv6=" + (s_->bridge ? "on" : "off"));
  return true;
}

uint16_t LobbyServer::port() const {
  return s_->port;
}

void LobbyServer::Service(uint32_t waitMs) {
  if (s_->hosts.empty()) return;
  if (s_->bridge) {
    // What came over IPv6 goes on to the hosts' sockets, then all are served without waiting.
    std::vector<int> sockets;
    for (ENetHost* h : s_->hosts) sockets.push_back(h->socket);
    s_->bridge->Pump(BridgeClockMs());
    s_->bridge->Wait(sockets, waitMs);
    s_->bridge->Pump(BridgeClockMs());
    waitMs = 0;
  } else if (s_->hosts.size() > 1) {
    // Waits for any host's socket, then serves each without waiting.
    pollfd fds[kMaxShards];
    for (size_t i = 0; i < s_->hosts.size(); ++i) fds[i] = {s_->hosts[i]->socket, POLLIN, 0};
    ::poll(fds, nfds_t(s_->hosts.size()), int(waitMs));
    waitMs = 0;
  }
  for (size_t shard = 0; shard < s_->hosts.size(); ++shard) {
    ENetHost* h = s_->hosts[shard];
    ENetEvent e;
    int events = 0;
    for (int got = enet_host_service(h, &e, waitMs); got > 0;
         got = ++events < kMaxEventsPerService ? enet_host_check_events(h, &e) : 0) {
      const uint32_t now = clockMs();
      const size_t c = shard * kShardPeers + size_t(e.peer - h->peers);
      switch (e.type) {
        case ENET_EVENT_TYPE_CONNECT:
          s_->connected(c, now);
          break;
        case ENET_EVENT_TYPE_RECEIVE:
          s_->received(c, e.channelID, e.packet, now);
          break;
        case ENET_EVENT_TYPE_DISCONNECT:
          s_->disconnected(c);
          break;
        case ENET_EVENT_TYPE_NONE:
          break;
      }
    }
  }
  const uint32_t now = clockMs();
  if (now - s_->lastTimersMs >= kTimerEveryMs) {
    s_->lastTimersMs = now;
    s_->timers(now);
  }
  for (ENetHost* h : s_->hosts) enet_host_flush(h);
  if (s_->bridge) s_->bridge->Pump(BridgeClockMs());
}

LobbyCounts LobbyServer::counts() const {
  LobbyCounts c = s_->counted;
  c.clients = s_->live;
  c.codes = s_->codes.size();
  c.waiting = s_->waiting;
  c.matches = s_->matches.size();
  c.relays = s_->relays;
  c.watchers = s_->watching;
  c.addresses = s_->addresses.size();
  c.ipv6 = s_->ipv6;
  return c;
}
