// The lobby in-process on 127.0.0.1, against games made of raw ENet hosts that speak the lobby's
// messages themselves (and the game's own client where it is the subject): pairing by code and
// by quick match, the rendezvous, the relay and its bounds, the live-match list; and hostile
// input (junk datagrams, malformed messages, floods, guessed and claimed codes, a spectator
// sending inputs), after which the lobby still serves and its tables are back to empty.
#include "netplay/lobby_server.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <random>

#include "netplay/ipv6_loopback.h"
#include "netplay/lobby_client.h"
#include "netplay/packets.h"

namespace {

using Clock = std::chrono::steady_clock;

// A game as a raw ENet host with one peer, the lobby.
struct RawGame {
  ENetHost* host = nullptr;
  ENetPeer* lobby = nullptr;
  bool connected = false;
  bool closed = false;
  std::vector<LobbyMessage> heard;               // lobby messages, in order
  std::vector<std::vector<uint8_t>> matchBytes;  // packets on the match's channels
  explicit RawGame(size_t peers = 1) {
    ENetAddress any;
    any.host = ENET_HOST_ANY;
    any.port = 0;
    host = enet_host_create(&any, peers, kLobbyChannels, 0, 0);
  }
  ~RawGame() {
    if (host != nullptr) enet_host_destroy(host);
  }
  void connect(uint16_t port) {
    ENetAddress a;
    enet_address_set_host_ip(&a, "127.0.0.1");
    a.port = port;
    lobby = enet_host_connect(host, &a, kLobbyChannels, 0);
  }
  void sendBytes(const std::vector<uint8_t>& bytes, uint8_t channel = kLobbyChannel,
                 uint32_t flags = ENET_PACKET_FLAG_RELIABLE) {
    ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), flags);
    if (enet_peer_send(lobby, channel, p) != 0) enet_packet_destroy(p);
  }
  void send(const LobbyMessage& m) { sendBytes(EncodeLobbyMessage(m)); }
  void say(LobbyKind kind) {
    LobbyMessage m;
    m.kind = kind;
    send(m);
  }
  void poll() {
    ENetEvent e;
    while (host != nullptr && enet_host_service(host, &e, 0) > 0) {
      if (e.type == ENET_EVENT_TYPE_CONNECT) connected = true;
      if (e.type == ENET_EVENT_TYPE_DISCONNECT) closed = true;
      if (e.type != ENET_EVENT_TYPE_RECEIVE) continue;
      LobbyMessage m;
      if (e.channelID == kLobbyChannel &&
          DecodeLobbyMessage(e.packet->data, e.packet->dataLength, m))
        heard.push_back(m);
      else if (e.channelID != kLobbyChannel)
        matchBytes.emplace_back(e.packet->data, e.packet->data + e.packet->dataLength);
      enet_packet_destroy(e.packet);
    }
  }
  bool heardKind(LobbyKind k) const {
    for (const LobbyMessage& m : heard)
      if (m.kind == k) return true;
    return false;
  }
  const LobbyMessage* last(LobbyKind k) const {
    for (auto m = heard.rbegin(); m != heard.rend(); ++m)
      if (m->kind == k) return &*m;
    return nullptr;
  }
};

class LobbyServerTest : public ::testing::Test {
 protected:
  LobbySettings settings;
  std::unique_ptr<LobbyServer> lobby;
  std::vector<std::unique_ptr<RawGame>> games;
  std::vector<LobbyClient*> clients;  // the game's own, polled too

  void SetUp() override {
    settings.port = 0;
    settings.bindIp = 0x7F000001;
    settings.log = nullptr;
  }
  void start() {
    lobby = std::make_unique<LobbyServer>();
    std::string error;
    ASSERT_TRUE(lobby->Start(settings, error)) << error;
    ASSERT_NE(lobby->port(), 0);
  }
  // Services the lobby and every game until done() (or ms pass); done()'s last answer.
  template <typename Done>
  bool pump(Done done, int ms = 3000) {
    for (const auto until = Clock::now() + std::chrono::milliseconds(ms); Clock::now() < until;) {
      lobby->Service(1);
      for (auto& g : games) g->poll();
      for (LobbyClient* c : clients) c->Poll(0);
      if (done()) return true;
    }
    return done();
  }
  void pumpFor(int ms) {
    pump([] { return false; }, ms);
  }
  RawGame& game(size_t peers = 1) {
    games.push_back(std::make_unique<RawGame>(peers));
    return *games.back();
  }
  // A game connected and registered, playing `fingerprint`.
  RawGame& registered(uint64_t fingerprint = 1, size_t peers = 1) {
    RawGame& g = game(peers);
    g.connect(lobby->port());
    EXPECT_TRUE(pump([&] { return g.connected; }));
    LobbyMessage reg;
    reg.kind = LobbyKind::Register;
    reg.matchVersion = kProtocolVersion;
    reg.fingerprint = fingerprint;
    reg.local = {0x0A000002, 5000};
    g.send(reg);
    EXPECT_TRUE(pump([&] { return g.heardKind(LobbyKind::Registered); }));
    return g;
  }
  MatchCode hostCode(RawGame& g) {
    g.say(LobbyKind::HostCode);
    EXPECT_TRUE(pump([&] { return g.heardKind(LobbyKind::Code); }));
    const LobbyMessage* c = g.last(LobbyKind::Code);
    return c != nullptr ? c->code : MatchCode{};
  }
  void joinCode(RawGame& g, const MatchCode& code) {
    LobbyMessage m;
    m.kind = LobbyKind::JoinCode;
    m.code = code;
    g.send(m);
  }
  // A host and a joiner paired by the host's code; the match's number.
  uint32_t pairedByCode(RawGame& host, RawGame& joiner) {
    joinCode(joiner, hostCode(host));
    EXPECT_TRUE(pump([&] { return joiner.heardKind(LobbyKind::Matched); }));
    const LobbyMessage* m = joiner.last(LobbyKind::Matched);
    return m != nullptr ? m->match : 0;
  }
  void askRelay(RawGame& g, uint32_t match) {
    LobbyMessage m;
    m.kind = LobbyKind::Relay;
    m.match = match;
    g.send(m);
  }
  // Every game gone: the lobby's tables are empty again.
  void expectEmptyOnceAllLeave() {
    for (auto& g : games)
      if (g->lobby != nullptr && g->lobby->state == ENET_PEER_STATE_CONNECTED)
        enet_peer_disconnect(g->lobby, 0);
    EXPECT_TRUE(pump([&] { return lobby->counts().clients == 0; }, 5000));
    const LobbyCounts c = lobby->counts();
    EXPECT_EQ(c.clients, 0u);
    EXPECT_EQ(c.codes, 0u);
    EXPECT_EQ(c.waiting, 0u);
    EXPECT_EQ(c.matches, 0u);
    EXPECT_EQ(c.relays, 0u);
  }
};

TEST_F(LobbyServerTest, ACodePairsItsHostWithTheJoinerAndTellsEachTheOther) {
  start();
  RawGame& host = registered();
  const MatchCode code = hostCode(host);
  EXPECT_TRUE(CodeInAlphabet(code));
  // The host's router opened a port while it waits; the joiner is told of it, and not of one
  // at another address.
  LobbyMessage elsewhere;
  elsewhere.kind = LobbyKind::Opened;
  elsewhere.seen = {0xCB00710B, 7733};
  host.send(elsewhere);
  ASSERT_TRUE(pump([&] { return host.heardKind(LobbyKind::Error); }));
  LobbyMessage opened = elsewhere;
  opened.seen = {0x7F000001, 7733};
  host.send(opened);
  RawGame& joiner = registered();
  joinCode(joiner, code);
  ASSERT_TRUE(pump(
      [&] { return host.heardKind(LobbyKind::Matched) && joiner.heardKind(LobbyKind::Matched); }));
  const LobbyMessage& h = *host.last(LobbyKind::Matched);
  const LobbyMessage& j = *joiner.last(LobbyKind::Matched);
  EXPECT_TRUE(h.host);
  EXPECT_FALSE(j.host);
  EXPECT_EQ(h.match, j.match);
  EXPECT_EQ(h.token, j.token);
  // Each is told the other's endpoint as the lobby sees it, and as the other reported it.
  EXPECT_EQ(h.seen, (Endpoint{0x7F000001, joiner.host->address.port}));
  EXPECT_EQ(j.seen, (Endpoint{0x7F000001, host.host->address.port}));
  EXPECT_EQ(j.peerLocal, (Endpoint{0x0A000002, 5000}));
  EXPECT_LE(h.punchInMs, 400);
  ASSERT_TRUE(joiner.heardKind(LobbyKind::Opened));
  EXPECT_EQ(joiner.last(LobbyKind::Opened)->seen, opened.seen);
  EXPECT_FALSE(host.heardKind(LobbyKind::Opened));
  // The code is used up: a second joiner claiming it is told there is no such code.
  RawGame& late = registered();
  joinCode(late, code);
  ASSERT_TRUE(pump([&] { return late.heardKind(LobbyKind::Error); }));
  EXPECT_EQ(late.last(LobbyKind::Error)->error, LobbyError::NoSuchCode);
  EXPECT_FALSE(late.heardKind(LobbyKind::Matched));
  // Nor can it take over their match by naming its number.
  askRelay(late, h.match);
  pumpFor(100);
  EXPECT_EQ(lobby->counts().relays, 0u);
  EXPECT_FALSE(host.heardKind(LobbyKind::Relay));
  expectEmptyOnceAllLeave();
}

TEST_F(LobbyServerTest, QuickMatchPairsFirstComeWithTheSameContentOnly) {
  start();
  RawGame& first = registered(1);
  first.say(LobbyKind::QuickMatch);
  RawGame& other = registered(2);
  other.say(LobbyKind::QuickMatch);
  ASSERT_TRUE(pump([&] { return lobby->counts().waiting == 2; }));
  RawGame& second = registered(1);
  second.say(LobbyKind::QuickMatch);
  ASSERT_TRUE(pump([&] { return second.heardKind(LobbyKind::Matched); }));
  ASSERT_TRUE(pump([&] { return first.heardKind(LobbyKind::Matched); }));
  EXPECT_TRUE(first.last(LobbyKind::Matched)->host);  // waited longest
  EXPECT_FALSE(second.last(LobbyKind::Matched)->host);
  EXPECT_FALSE(other.heardKind(LobbyKind::Matched));
  EXPECT_EQ(lobby->counts().waiting, 1u);
  // A code's host with other content turns the joiner away, and keeps its code.
  RawGame& codeHost = registered(3);
  const MatchCode code = hostCode(codeHost);
  RawGame& joiner = registered(4);
  joinCode(joiner, code);
  ASSERT_TRUE(pump([&] { return joiner.heardKind(LobbyKind::Error); }));
  EXPECT_EQ(joiner.last(LobbyKind::Error)->error, LobbyError::Content);
  EXPECT_EQ(lobby->counts().codes, 1u);
  expectEmptyOnceAllLeave();
}

TEST_F(LobbyServerTest, TheRelayForwardsBothWaysWithinItsBandwidthAndTheListShowsTheMatch) {
  settings.relayBytesPerSecond = 4096;
  start();
  RawGame& host = registered();
  const MatchCode code = hostCode(host);
  RawGame& joiner = registered();
  joinCode(joiner, code);
  ASSERT_TRUE(pump([&] { return joiner.heardKind(LobbyKind::Matched); }));
  // Before the relay starts, match packets go nowhere.
  joiner.sendBytes({1, 2, 3}, 0);
  askRelay(joiner, joiner.last(LobbyKind::Matched)->match);
  ASSERT_TRUE(
      pump([&] { return host.heardKind(LobbyKind::Relay) && joiner.heardKind(LobbyKind::Relay); }));
  joiner.sendBytes({4, 5, 6}, 0);
  host.sendBytes({7, 8}, 1, ENET_PACKET_FLAG_UNSEQUENCED);
  ASSERT_TRUE(pump([&] { return !host.matchBytes.empty() && !joiner.matchBytes.empty(); }));
  EXPECT_EQ(host.matchBytes, (std::vector<std::vector<uint8_t>>{{4, 5, 6}}));
  EXPECT_EQ(joiner.matchBytes, (std::vector<std::vector<uint8_t>>{{7, 8}}));
  // A spectator sees the match; its own packets on the match's channels are dropped.
  RawGame& spectator = registered();
  LobbyMessage list;
  list.kind = LobbyKind::ListMatches;
  spectator.send(list);
  ASSERT_TRUE(pump([&] { return spectator.heardKind(LobbyKind::Matches); }));
  const LobbyMessage& matches = *spectator.last(LobbyKind::Matches);
  ASSERT_EQ(matches.matches.size(), 1u);
  EXPECT_EQ(matches.total, 1);
  EXPECT_EQ(matches.matches[0].id, joiner.last(LobbyKind::Matched)->match);
  EXPECT_TRUE(matches.matches[0].relayed);
  EXPECT_EQ(matches.matches[0].host, (Endpoint{0x7F000001, host.host->address.port}));
  const uint64_t droppedBefore = lobby->counts().dropped;
  for (int i = 0; i < 20; ++i) spectator.sendBytes({5, 0, 0, 0, 0}, uint8_t(i % 2));
  ASSERT_TRUE(pump([&] { return lobby->counts().dropped >= droppedBefore + 20; }));
  EXPECT_EQ(host.matchBytes.size(), 1u);
  EXPECT_EQ(joiner.matchBytes.size(), 1u);
  // Past its bandwidth, the match's packets are dropped: 40 KiB in a moment at 4 KiB/s.
  const std::vector<uint8_t> big(400, 9);
  for (int i = 0; i < 100; ++i) joiner.sendBytes(big, 1, ENET_PACKET_FLAG_UNSEQUENCED);
  ASSERT_TRUE(pump([&] { return lobby->counts().relayDropped > 50; }));
  EXPECT_LT(host.matchBytes.size(), 20u);
  // Reliable packets go on past it all the same (a relayed match loses none), charged to it:
  // an unsequenced one right after is dropped.
  const size_t before = host.matchBytes.size();
  for (int i = 0; i < 30; ++i) joiner.sendBytes(big, 0);
  ASSERT_TRUE(pump([&] { return host.matchBytes.size() >= before + 30; }));
  const uint64_t dropped = lobby->counts().relayDropped;
  joiner.sendBytes({1}, 1, ENET_PACKET_FLAG_UNSEQUENCED);
  ASSERT_TRUE(pump([&] { return lobby->counts().relayDropped > dropped; }));
  // One side leaving lets the other go too.
  enet_peer_disconnect(joiner.lobby, 0);
  EXPECT_TRUE(pump([&] { return host.closed; }));
  EXPECT_EQ(lobby->counts().matches, 0u);
  expectEmptyOnceAllLeave();
}

// No relay at all, or one game relayed from an address: a pair from one address is refused it.
TEST_F(LobbyServerTest, TheRelayIsBoundedInMatchesAndByAddress) {
  for (const auto& [maxRelays, perAddress] : {std::pair<size_t, size_t>{0, 4}, {4, 1}}) {
    settings.maxRelays = maxRelays;
    settings.relaysPerAddress = perAddress;
    start();
    games.clear();
    RawGame& first = registered();
    first.say(LobbyKind::QuickMatch);
    RawGame& second = registered();
    second.say(LobbyKind::QuickMatch);
    ASSERT_TRUE(pump([&] { return second.heardKind(LobbyKind::Matched); }));
    askRelay(second, second.last(LobbyKind::Matched)->match);
    ASSERT_TRUE(pump([&] { return first.heardKind(LobbyKind::Error); }));
    EXPECT_EQ(first.heard.back().kind, LobbyKind::Error);
    EXPECT_EQ(second.last(LobbyKind::Error)->error, LobbyError::RelayFull);
    EXPECT_FALSE(first.heardKind(LobbyKind::Relay));
    expectEmptyOnceAllLeave();
  }
}

TEST_F(LobbyServerTest, CodesAndWaitsExpire) {
  settings.codeLifeMs = 200;
  settings.waitLifeMs = 200;
  start();
  RawGame& host = registered();
  const MatchCode code = hostCode(host);
  RawGame& waiter = registered();
  waiter.say(LobbyKind::QuickMatch);
  ASSERT_TRUE(
      pump([&] { return host.heardKind(LobbyKind::Error) && waiter.heardKind(LobbyKind::Error); }));
  EXPECT_EQ(host.last(LobbyKind::Error)->error, LobbyError::Expired);
  EXPECT_EQ(waiter.last(LobbyKind::Error)->error, LobbyError::Expired);
  EXPECT_EQ(lobby->counts().codes, 0u);
  EXPECT_EQ(lobby->counts().waiting, 0u);
  RawGame& late = registered();
  joinCode(late, code);
  ASSERT_TRUE(pump([&] { return late.heardKind(LobbyKind::Error); }));
  EXPECT_EQ(late.last(LobbyKind::Error)->error, LobbyError::NoSuchCode);
  // Idle past its stay, a game is let go.
  EXPECT_TRUE(pump([&] { return host.closed && waiter.closed; }));
}

TEST_F(LobbyServerTest, GuessingCodesIsRateLimitedPerAddress) {
  settings.codeTriesPerMinute = 10;
  start();
  RawGame& host = registered();
  const MatchCode code = hostCode(host);
  // Five tries at once are let through (all wrong), then every further one is refused.
  RawGame& guesser = registered();
  std::mt19937 random(7);
  int tries = 0;
  for (; tries < 30; ++tries) {
    MatchCode guess{};
    do {
      for (char& l : guess) l = kCodeAlphabet[random() % kCodeAlphabetSize];
    } while (guess == code);
    const size_t before = guesser.heard.size();
    joinCode(guesser, guess);
    ASSERT_TRUE(pump([&] { return guesser.heard.size() > before; }));
    ASSERT_EQ(guesser.heard.back().kind, LobbyKind::Error);
    if (guesser.heard.back().error == LobbyError::RateLimited) break;
    EXPECT_EQ(guesser.heard.back().error, LobbyError::NoSuchCode);
  }
  EXPECT_EQ(tries, 5);
  // Another game from the same address fares no better, even with the right code.
  RawGame& second = registered();
  joinCode(second, code);
  ASSERT_TRUE(pump([&] { return second.heardKind(LobbyKind::Error); }));
  EXPECT_EQ(second.last(LobbyKind::Error)->error, LobbyError::RateLimited);
  EXPECT_EQ(lobby->counts().codes, 1u);
  EXPECT_EQ(lobby->counts().matches, 0u);
  expectEmptyOnceAllLeave();
}

TEST_F(LobbyServerTest, JunkMalformedAndOutOfTurnMessagesAreDroppedAndTheLobbyServesOn) {
  settings.peersPerAddress = 8;
  start();
  // Junk datagrams at the lobby's port.
  const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(s, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(lobby->port());
  std::mt19937 random(3);
  for (int i = 0; i < 500; ++i) {
    uint8_t junk[600];
    const size_t n = random() % sizeof junk;
    for (size_t b = 0; b < n; ++b) junk[b] = uint8_t(random());
    ::sendto(s, junk, n, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }
  ::close(s);
  pumpFor(50);
  EXPECT_EQ(lobby->counts().clients, 0u);
  // Malformed lobby messages over ENet, and a game that asks before it registers.
  RawGame& rude = game();
  rude.connect(lobby->port());
  ASSERT_TRUE(pump([&] { return rude.connected; }));
  for (int i = 0; i < 40; ++i) {
    std::vector<uint8_t> bytes(1 + random() % 40);
    for (uint8_t& b : bytes) b = uint8_t(random());
    bytes[0] = uint8_t(14 + random() % 200);  // no kind
    rude.sendBytes(bytes);
  }
  ASSERT_TRUE(pump([&] { return lobby->counts().dropped >= 40; }));
  rude.say(LobbyKind::QuickMatch);
  ASSERT_TRUE(pump([&] { return rude.closed; }));
  EXPECT_EQ(rude.last(LobbyKind::Error)->error, LobbyError::NotRegistered);
  // Another version is told so; what only the lobby says is refused from a game.
  RawGame& old = game();
  old.connect(lobby->port());
  ASSERT_TRUE(pump([&] { return old.connected; }));
  LobbyMessage reg;
  reg.kind = LobbyKind::Register;
  reg.version = kLobbyProtocolVersion + 1;
  old.send(reg);
  ASSERT_TRUE(pump([&] { return old.closed; }));
  EXPECT_EQ(old.last(LobbyKind::Error)->error, LobbyError::Version);
  RawGame& confused = registered();
  for (LobbyKind k : {LobbyKind::Matched, LobbyKind::Registered, LobbyKind::Code}) {
    const size_t before = confused.heard.size();
    LobbyMessage m;
    m.kind = k;
    m.match = 1;
    m.seen.port = 1;
    m.code = MatchCode{'A', 'A', 'A', 'A', 'A', 'A'};
    confused.send(m);
    ASSERT_TRUE(pump([&] { return confused.heard.size() > before; }));
    EXPECT_EQ(confused.heard.back().error, LobbyError::NotNow);
  }
  // Twice asking is out of turn too: one code a game.
  hostCode(confused);
  confused.say(LobbyKind::HostCode);
  confused.say(LobbyKind::QuickMatch);
  pumpFor(100);
  EXPECT_EQ(lobby->counts().codes, 1u);
  EXPECT_EQ(lobby->counts().waiting, 0u);
  // A silent connection is let go.
  RawGame& silent = game();
  silent.connect(lobby->port());
  EXPECT_TRUE(pump([&] { return silent.closed; }, 5000));
  // The lobby still pairs.
  RawGame& a = registered();
  a.say(LobbyKind::QuickMatch);
  RawGame& b = registered();
  b.say(LobbyKind::QuickMatch);
  EXPECT_TRUE(pump([&] { return b.heardKind(LobbyKind::Matched); }));
  expectEmptyOnceAllLeave();
}

TEST_F(LobbyServerTest, AFloodFromOneAddressIsBoundedInConnectionsAndMessages) {
  settings.peersPerAddress = 4;
  settings.messagesPerSecond = 50;
  start();
  for (int i = 0; i < 12; ++i) game().connect(lobby->port());
  pumpFor(500);
  EXPECT_LE(lobby->counts().clients, 4u);
  EXPECT_LE(lobby->counts().addresses, 1u);
  size_t connected = 0;
  for (auto& g : games) connected += g->connected && !g->closed;
  EXPECT_LE(connected, 4u);
  for (auto& g : games) enet_peer_disconnect_now(g->lobby, 0);
  games.clear();
  EXPECT_TRUE(pump([&] { return lobby->counts().clients == 0; }, 8000));
  // One game's messages past its rate are dropped unanswered.
  RawGame& flood = registered();
  LobbyMessage list;
  list.kind = LobbyKind::ListMatches;
  for (int i = 0; i < 1000; ++i) flood.send(list);
  ASSERT_TRUE(pump([&] { return lobby->counts().rateLimited >= 800; }));
  pumpFor(100);
  EXPECT_LT(flood.heard.size(), 200u);
  expectEmptyOnceAllLeave();
}

// Past ENet's 4095 peers a host, several hosts share the port; games on any of them meet and are
// relayed to each other.
TEST_F(LobbyServerTest, SeveralHostsOnOnePortPairAndRelayAcrossThem) {
  settings.maxPeers = 2 * 4095;
  settings.relaysPerAddress = 8;
  start();
  std::vector<RawGame*> pairs[2];
  for (int i = 0; i < 8; ++i) {
    RawGame& g = registered();
    g.say(LobbyKind::QuickMatch);
    // Each even one waits, and the next pairs with it.
    if (i % 2 == 0) {
      ASSERT_TRUE(pump([&] { return lobby->counts().waiting == 1; }));
    }
    pairs[i % 2].push_back(&g);
  }
  for (int p = 0; p < 4; ++p) {
    RawGame& host = *pairs[0][size_t(p)];
    RawGame& joiner = *pairs[1][size_t(p)];
    ASSERT_TRUE(pump([&] { return joiner.heardKind(LobbyKind::Matched); }));
    ASSERT_TRUE(host.heardKind(LobbyKind::Matched));
    EXPECT_EQ(host.last(LobbyKind::Matched)->match, joiner.last(LobbyKind::Matched)->match);
    askRelay(joiner, joiner.last(LobbyKind::Matched)->match);
    ASSERT_TRUE(pump([&] { return host.heardKind(LobbyKind::Relay); }));
    host.sendBytes({uint8_t(p)}, 0);
    ASSERT_TRUE(pump([&] { return !joiner.matchBytes.empty(); }));
    EXPECT_EQ(joiner.matchBytes[0], std::vector<uint8_t>{uint8_t(p)});
  }
  expectEmptyOnceAllLeave();
}

// The game's own client: with the host unable to take a direct connection (a raw game whose
// only slot is the lobby's), the joiner falls back to the relay within its wait, and the
// match's first packet reaches the host through it.
TEST_F(LobbyServerTest, TheClientFallsBackToTheRelayWhenNoDirectPathComesUp) {
  start();
  RawGame& host = registered(42);
  const MatchCode code = hostCode(host);
  LobbyClient joiner;
  LobbyRequest request;
  request.address = "127.0.0.1";
  request.port = lobby->port();
  request.way = LobbyRequest::Way::JoinCode;
  request.code = code;
  request.matchVersion = kProtocolVersion;
  request.fingerprint = 42;
  request.directWaitMs = 500;
  std::string error;
  ASSERT_TRUE(joiner.Start(request, error)) << error;
  clients.push_back(&joiner);
  const auto t0 = Clock::now();
  ASSERT_TRUE(pump([&] { return joiner.stage() == LobbyClient::Stage::Ready; }, 5000))
      << joiner.error();
  EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(500));
  EXPECT_FALSE(joiner.hosting());
  EXPECT_TRUE(joiner.relayed());
  EXPECT_EQ(joiner.path(), MatchPath::Relay);
  EXPECT_TRUE(host.heardKind(LobbyKind::Relay));
  std::shared_ptr<EnetLink> link = joiner.TakeLink();
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(joiner.TakeLink(), nullptr);
  Message m;
  ASSERT_EQ(link->Service(0, m), EnetLink::Event::Connected);
  Message hello;
  hello.kind = MessageKind::Hello;
  hello.fingerprint = 42;
  ASSERT_TRUE(link->Send(hello, true));
  ASSERT_TRUE(pump([&] {
    link->Service(0, m);
    return !host.matchBytes.empty();
  }));
  EXPECT_EQ(host.matchBytes[0], EncodeMessage(hello));
  clients.clear();
}

// The game's own client hosting: a stranger that connects to its endpoint without the match's
// token is let go, and the paired joiner's connect with it becomes the match's peer.
TEST_F(LobbyServerTest, TheHostTakesOnlyTheConnectThatCarriesTheMatchsToken) {
  start();
  LobbyClient host;
  LobbyRequest request;
  request.address = "127.0.0.1";
  request.port = lobby->port();
  request.way = LobbyRequest::Way::HostCode;
  request.matchVersion = kProtocolVersion;
  request.fingerprint = 7;
  std::string error;
  ASSERT_TRUE(host.Start(request, error)) << error;
  clients.push_back(&host);
  ASSERT_TRUE(pump([&] { return !host.code().empty(); })) << host.error();
  MatchCode code{};
  ASSERT_TRUE(ParseMatchCode(host.code(), code));
  RawGame& joiner = registered(7, 3);
  joinCode(joiner, code);
  ASSERT_TRUE(pump([&] { return joiner.heardKind(LobbyKind::Matched); }));
  const LobbyMessage matched = *joiner.last(LobbyKind::Matched);
  EXPECT_FALSE(matched.host);
  ASSERT_TRUE(pump([&] { return host.stage() == LobbyClient::Stage::Opening; }));
  EXPECT_TRUE(host.hosting());
  ENetAddress at;
  at.host = htonl(matched.seen.ip);
  at.port = matched.seen.port;
  // The stranger: right address, wrong token.
  RawGame& stranger = game();
  stranger.lobby = enet_host_connect(stranger.host, &at, kLobbyChannels, matched.token + 1);
  pumpFor(600);
  EXPECT_EQ(host.stage(), LobbyClient::Stage::Opening);
  // The joiner connects, and its first message makes its connection the match's.
  ENetPeer* direct = enet_host_connect(joiner.host, &at, kLobbyChannels, matched.token);
  ASSERT_TRUE(pump([&] { return direct->state == ENET_PEER_STATE_CONNECTED; }));
  // Told which way: the lobby's probe reached the host on 127.0.0.1 unasked, so it is direct.
  ASSERT_TRUE(pump([&] { return joiner.heardKind(LobbyKind::Path); }));
  EXPECT_EQ(joiner.last(LobbyKind::Path)->path, MatchPath::Direct);
  Message hello;
  hello.kind = MessageKind::Hello;
  const std::vector<uint8_t> bytes = EncodeMessage(hello);
  enet_peer_send(direct, 0,
                 enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
  ASSERT_TRUE(pump([&] { return host.stage() == LobbyClient::Stage::Ready; })) << host.error();
  EXPECT_FALSE(host.relayed());
  EXPECT_EQ(host.path(), MatchPath::Direct);
  std::shared_ptr<EnetLink> link = host.TakeLink();
  ASSERT_NE(link, nullptr);
  ENetAddress mine;
  ASSERT_EQ(enet_socket_get_address(joiner.host->socket, &mine), 0);
  EXPECT_EQ(link->peerAddress(), "127.0.0.1:" + std::to_string(mine.port));
  // The match hears its peer, then the message that came first.
  Message m;
  ASSERT_EQ(link->Service(0, m), EnetLink::Event::Connected);
  ASSERT_EQ(link->Service(0, m), EnetLink::Event::Received);
  EXPECT_EQ(m.kind, MessageKind::Hello);
  clients.clear();
}

// Games over IPv6 (the lobby hears it on its port when bound to every address): a pair that
// both came over IPv6 meets directly over IPv6, each told the other's IPv6 endpoint; a pair of
// one IPv6 game and one IPv4 game is relayed. Each link carries the match both ways.
TEST_F(LobbyServerTest, GamesOverIpv6MeetOverIpv6AndAPairOfTwoFamiliesIsRelayed) {
  if (!HasIpv6Loopback()) GTEST_SKIP() << "this machine has no IPv6 loopback (::1)";
  settings.bindIp = 0;
  start();
  struct Case {
    const char* host;
    const char* joiner;
    bool relayed;
  };
  for (const Case& k : {Case{"::1", "::1", false}, Case{"::1", "127.0.0.1", true},
                        Case{"127.0.0.1", "::1", true}}) {
    SCOPED_TRACE(std::string(k.host) + " hosts, " + k.joiner + " joins");
    ASSERT_TRUE(pump([&] { return lobby->counts().clients == 0; }, 5000));
    LobbyClient host, joiner;
    LobbyRequest request;
    request.address = k.host;
    request.port = lobby->port();
    request.way = LobbyRequest::Way::HostCode;
    request.matchVersion = kProtocolVersion;
    request.fingerprint = 9;
    request.directWaitMs = 1500;
    std::string error;
    ASSERT_TRUE(host.Start(request, error)) << error;
    clients = {&host};
    ASSERT_TRUE(pump([&] { return !host.code().empty(); })) << host.error();
    EXPECT_EQ(host.seenByLobby().v6, std::string(k.host) == "::1");
    request.address = k.joiner;
    request.way = LobbyRequest::Way::JoinCode;
    ASSERT_TRUE(ParseMatchCode(host.code(), request.code));
    ASSERT_TRUE(joiner.Start(request, error)) << error;
    clients.push_back(&joiner);
    // The joiner is ready once the host answered (or the lobby relays); the host once the
    // joiner's link says its first word.
    ASSERT_TRUE(pump([&] { return joiner.stage() == LobbyClient::Stage::Ready; }, 8000))
        << host.error() << " / " << joiner.error();
    std::shared_ptr<EnetLink> joinLink = joiner.TakeLink();
    ASSERT_NE(joinLink, nullptr);
    Message hello;
    hello.kind = MessageKind::Hello;
    hello.fingerprint = 9;
    ASSERT_TRUE(joinLink->Send(hello, true));
    bool hostHeard = false, joinerHeard = false;
    std::shared_ptr<EnetLink> hostLink;
    auto serviceLinks = [&] {
      Message m;
      for (EnetLink* l : {hostLink.get(), joinLink.get()})
        for (int i = 0; l != nullptr && i < 4; ++i)
          if (l->Service(0, m) == EnetLink::Event::Received && m.kind == MessageKind::Hello)
            (l == hostLink.get() ? hostHeard : joinerHeard) = true;
    };
    ASSERT_TRUE(pump([&] {
      serviceLinks();
      return host.stage() == LobbyClient::Stage::Ready;
    }, 8000)) << host.error();
    EXPECT_EQ(lobby->counts().ipv6, size_t(std::string(k.host) == "::1") +
                                        size_t(std::string(k.joiner) == "::1"));
    EXPECT_EQ(host.relayed(), k.relayed);
    EXPECT_EQ(joiner.relayed(), k.relayed);
    EXPECT_EQ(host.path(), joiner.path());
    if (!k.relayed) {
      EXPECT_EQ(host.path(), MatchPath::Direct);
    }
    hostLink = host.TakeLink();
    ASSERT_NE(hostLink, nullptr);
    clients.clear();
    if (!k.relayed) {
      EXPECT_EQ(hostLink->peerAddress().rfind("[::1]:", 0), 0u) << hostLink->peerAddress();
    }
    ASSERT_TRUE(hostLink->Send(hello, true));
    ASSERT_TRUE(pump([&] {
      serviceLinks();
      return hostHeard && joinerHeard;
    }));
  }
}

}  // namespace

// Spectators of a live match: at most so many a match; each is fed the match host's stream,
// untouched, and nobody else's; one that says anything is let go, as is one past its bytes;
// the host hears how many watch, and when a new one needs the stream from the start.
TEST_F(LobbyServerTest, WatchersAreBoundedFedTheHostsStreamAndLetGoWhenTheySpeakOrFallBehind) {
  settings.watchersPerMatch = 2;
  settings.watchBytesPerSecond = 1000;
  settings.watchBurstBytes = 3000;
  start();
  RawGame& host = registered();
  RawGame& joiner = registered();
  const uint32_t match = pairedByCode(host, joiner);
  ASSERT_NE(match, 0u);
  LobbyMessage watch;
  watch.kind = LobbyKind::Watch;
  watch.match = match;
  RawGame& early = registered();
  early.send(watch);  // before the pair has said how it plays: no live match yet
  ASSERT_TRUE(pump([&] { return early.heardKind(LobbyKind::Error); }));
  EXPECT_EQ(early.last(LobbyKind::Error)->error, LobbyError::NoSuchMatch);
  LobbyMessage direct;
  direct.kind = LobbyKind::Direct;
  direct.match = match;
  host.send(direct);
  pumpFor(50);

  RawGame& first = registered();
  RawGame& second = registered();
  first.send(watch);
  ASSERT_TRUE(pump([&] { return host.heardKind(LobbyKind::Watchers); }));
  EXPECT_EQ(host.last(LobbyKind::Watchers)->total, 1);
  EXPECT_EQ(host.last(LobbyKind::Watchers)->first, 1);  // from the start, for the new one
  second.send(watch);
  ASSERT_TRUE(pump([&] { return host.last(LobbyKind::Watchers)->total == 2; }));
  RawGame& third = registered();
  third.send(watch);
  ASSERT_TRUE(pump([&] { return third.heardKind(LobbyKind::Error); }));
  EXPECT_EQ(third.last(LobbyKind::Error)->error, LobbyError::WatchersFull);
  EXPECT_EQ(lobby->counts().watchers, 2u);

  // The host's stream goes to both as it was sent; the joiner's (or anyone else's) nowhere.
  LobbyMessage stream;
  stream.kind = LobbyKind::Stream;
  stream.payload = {13, 1, 2, 3};
  host.send(stream);
  stream.payload = {14, 9, 9};
  joiner.send(stream);
  third.send(stream);
  pumpFor(100);
  for (RawGame* w : {&first, &second}) {
    ASSERT_TRUE(w->heardKind(LobbyKind::Stream));
    EXPECT_EQ(w->last(LobbyKind::Stream)->payload, (std::vector<uint8_t>{13, 1, 2, 3}));
    size_t streams = 0;
    for (const LobbyMessage& m : w->heard) streams += m.kind == LobbyKind::Stream;
    EXPECT_EQ(streams, 1u);
  }
  EXPECT_FALSE(host.heardKind(LobbyKind::Stream));

  // A watcher that speaks (here, it sends inputs on the match's channel, then asks for the
  // list) is let go; the host hears one fewer watches.
  first.sendBytes({5, 0, 0, 0, 0}, 0);
  LobbyMessage list;
  list.kind = LobbyKind::ListMatches;
  first.send(list);
  ASSERT_TRUE(pump([&] { return first.closed; }));
  ASSERT_TRUE(pump([&] { return host.last(LobbyKind::Watchers)->total == 1; }));
  EXPECT_TRUE(joiner.matchBytes.empty());

  // Past its bytes (a burst of 3000, then 1000 a second), the other is let go too.
  stream.payload.assign(400, 7);
  for (int i = 0; i < 12; ++i) host.send(stream);
  ASSERT_TRUE(pump([&] { return second.closed; }));
  EXPECT_GE(lobby->counts().watchersDropped, 2u);
  EXPECT_EQ(lobby->counts().watchers, 0u);
  EXPECT_FALSE(host.closed);
  EXPECT_FALSE(joiner.closed);
  expectEmptyOnceAllLeave();
}

// The joiner of a watched match often leaves before the end of the host's stream has reached
// the lobby: the watchers still get it, the host is not let go with it, and once the host
// leaves (or stays silent past a few seconds) the watchers are told and everything is undone.
TEST_F(LobbyServerTest, AWatchedMatchsStreamOutlivesItsJoinerUntilTheHostLeaves) {
  start();
  for (const bool hostLeaves : {true, false}) {
    SCOPED_TRACE(hostLeaves ? "the host leaves" : "the host stays silent");
    RawGame& host = registered();
    RawGame& joiner = registered();
    const uint32_t match = pairedByCode(host, joiner);
    ASSERT_NE(match, 0u);
    askRelay(host, match);  // relayed: the joiner's slot must get nothing once it has left
    ASSERT_TRUE(pump([&] { return host.heardKind(LobbyKind::Relay); }));
    LobbyMessage watch;
    watch.kind = LobbyKind::Watch;
    watch.match = match;
    RawGame& watcher = registered();
    watcher.send(watch);
    ASSERT_TRUE(pump([&] { return host.heardKind(LobbyKind::Watchers); }));

    enet_peer_disconnect(joiner.lobby, 0);
    ASSERT_TRUE(pump([&] { return joiner.closed; }));
    LobbyMessage stream;
    stream.kind = LobbyKind::Stream;
    stream.payload = {21, 4, 5};
    host.send(stream);
    host.sendBytes({5, 1, 2}, 1, 0);  // a match packet for the joiner who left: dropped
    ASSERT_TRUE(pump([&] { return watcher.heardKind(LobbyKind::Stream); }));
    EXPECT_EQ(watcher.last(LobbyKind::Stream)->payload, (std::vector<uint8_t>{21, 4, 5}));
    EXPECT_FALSE(host.closed);
    EXPECT_EQ(lobby->counts().matches, 1u);

    if (hostLeaves) enet_peer_disconnect(host.lobby, 0);
    // (ENet lets the watcher go once what it was sent is acknowledged: allow for a resend.)
    ASSERT_TRUE(pump([&] { return watcher.closed; }, 12000));
    ASSERT_TRUE(watcher.heardKind(LobbyKind::Error));
    EXPECT_EQ(watcher.last(LobbyKind::Error)->error, LobbyError::WatchEnded);
    ASSERT_TRUE(pump([&] { return host.closed; }, 6000));
    EXPECT_EQ(lobby->counts().matches, 0u);
    EXPECT_EQ(lobby->counts().relays, 0u);
    EXPECT_EQ(lobby->counts().watchers, 0u);
  }
  expectEmptyOnceAllLeave();
}
