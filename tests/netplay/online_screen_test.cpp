// The online screen driven by scripted keys and pad readings on the virtual clock, the local
// network's discovery on the loopback, and a code typed on the letter grid meeting a host
// through a lobby on 127.0.0.1.
#include "netplay/online_screen.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "content/content_manifest.h"
#include "frontend/frontend_fixture.h"
#include "input/key_names.h"
#include "netplay/lobby_server.h"
#include "netplay/match_key.h"
#include "netplay/net_match.h"
#include "shell/frame_pacing.h"
#include "support/kit_data.h"

using namespace frontend_test;

namespace {

uint32_t wallMs() {
  return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

uint8_t key(const char* name) {
  const int32_t code = KeyCodeFromName(name);
  EXPECT_GT(code, 0) << name;
  return uint8_t(code);
}

// The keys that type a text into a field.
std::vector<uint8_t> keysFor(const std::string& text) {
  std::vector<uint8_t> keys;
  for (char c : text) {
    const char* mark = c == '.' ? "PERIOD" : c == ':' ? "SEMICOLON" : nullptr;
    keys.push_back(mark != nullptr ? key(mark) : key(std::string(1, c).c_str()));
  }
  return keys;
}

// A UDP port free on the loopback now (the kernel's choice), for a test's own discovery.
uint16_t freeUdpPort() {
  const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t size = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &size);
  ::close(s);
  return ntohs(a.sin_port);
}

void sendTo(uint16_t port, const std::vector<uint8_t>& bytes) {
  const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::sendto(s, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::close(s);
}

// A lobby of the test's own on a free port of 127.0.0.1, saying nothing.
bool startLobby(LobbyServer& lobby, std::string& error) {
  LobbySettings settings;
  settings.port = 0;
  settings.bindIp = 0x7F000001;
  settings.log = nullptr;
  return lobby.Start(settings, error);
}

}  // namespace

TEST(NearbyDiscovery, OnlyExactlyWellFormedDatagramsDecode) {
  const NearbyAnswer answer{47711, 9, "DESK-2.HOME"};
  const std::vector<uint8_t> good = EncodeNearbyAnswer(answer);
  NearbyAnswer read;
  ASSERT_TRUE(DecodeNearbyAnswer(good.data(), good.size(), read));
  EXPECT_EQ(read, answer);
  const std::vector<uint8_t> ask = EncodeNearbyAsk();
  EXPECT_TRUE(DecodeNearbyAsk(ask.data(), ask.size()));
  EXPECT_FALSE(DecodeNearbyAnswer(ask.data(), ask.size(), read));
  EXPECT_FALSE(DecodeNearbyAsk(good.data(), good.size()));

  auto changed = [&good](size_t at, uint8_t value) {
    std::vector<uint8_t> b = good;
    b[at] = value;
    return b;
  };
  std::vector<uint8_t> longer = good;
  longer.push_back('X');
  std::vector<uint8_t> longAsk = ask;
  longAsk.push_back(0);
  const std::pair<const char*, std::vector<uint8_t>> bad[] = {
      {"empty", {}},
      {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"a byte more", longer},
      {"magic", changed(0, 'X')},
      {"version", changed(4, kDiscoveryVersion + 1)},
      {"kind", changed(5, 7)},
      {"port 0",
       [&] {
         std::vector<uint8_t> b = changed(6, 0);
         b[7] = 0;
         return b;
       }()},
      {"no name", changed(10, 0)},
      {"name longer than said", changed(10, uint8_t(answer.name.size() - 1))},
      {"name too long", changed(10, uint8_t(kMaxNearbyName + 1))},
      {"lower case", changed(11, 'd')},
      {"control character", changed(12, '\n')},
      {"a high byte", changed(13, 0xC3)},
  };
  for (const auto& [why, bytes] : bad)
    EXPECT_FALSE(DecodeNearbyAnswer(bytes.data(), bytes.size(), read)) << why;
  EXPECT_FALSE(DecodeNearbyAsk(longAsk.data(), longAsk.size()));
  EXPECT_FALSE(DecodeNearbyAsk(ask.data(), ask.size() - 1));
  // What this machine is called goes out cleaned and bounded.
  EXPECT_EQ(NearbyName("my-box.local\n"), "MY-BOX.LOCAL");
  EXPECT_EQ(NearbyName("a_very_long_machine_name_indeed"), "AVERYLONGMACHINE");
  EXPECT_EQ(NearbyName("\x01\xff"), "VANTOREL");
}

TEST(NearbyDiscovery, AWaitingHostIsFoundOnTheLoopbackAndAnswersBoundedly) {
  const uint16_t port = freeUdpPort();
  NearbyAnswerer host;
  std::string error;
  ASSERT_TRUE(host.Open(port, {47712, 9, "TESTHOST"}, error)) << error;
  NearbySearch search;
  ASSERT_TRUE(search.Open("127.0.0.1", port, error)) << error;
  sendTo(port, {'j', 'u', 'n', 'k'});
  for (const uint32_t until = wallMs() + 3000;
       search.games().empty() && int32_t(until - wallMs()) > 0;) {
    search.Poll(wallMs(), 2);
    host.Poll(wallMs());
  }
  ASSERT_EQ(search.games().size(), 1u);
  EXPECT_EQ(search.games()[0], (NearbyGame{"127.0.0.1", {47712, 9, "TESTHOST"}}));
  EXPECT_GE(host.dropped(), 1u);  // the junk
  // A flood of asks in one second gets no more answers than the bound.
  const uint32_t before = host.answered();
  for (int i = 0; i < 60; ++i) sendTo(port, EncodeNearbyAsk());
  usleep(50 * 1000);
  host.Poll(wallMs());
  host.Poll(wallMs());
  EXPECT_LE(host.answered() - before, kNearbyAnswersPerSecond);
  EXPECT_GT(host.answered() - before, 0u);
  // The same host answering again is one game, not two.
  for (int i = 0; i < 20; ++i) search.Poll(wallMs(), 2);
  EXPECT_EQ(search.games().size(), 1u);
  EXPECT_FALSE(search.Open("not an address", port, error));
}

TEST(OnlineScreenParts, TypedFieldsAndTheLobbySettingAreCheckedBeforeUse) {
  // Keys type only what the field takes.
  EXPECT_EQ(TypedCharacter(key("A"), kCodeAlphabet), 'A');
  EXPECT_EQ(TypedCharacter(key("I"), kCodeAlphabet), 0);  // no I in a code
  EXPECT_EQ(TypedCharacter(key("PERIOD"), kCodeAlphabet), 0);
  EXPECT_EQ(TypedCharacter(key("PERIOD"), kAddressCharacters), '.');
  EXPECT_EQ(TypedCharacter(key("SEMICOLON"), kAddressCharacters), ':');
  EXPECT_EQ(TypedCharacter(key("NUMPAD7"), kAddressCharacters), '7');
  EXPECT_EQ(TypedCharacter(key("RETURN"), kAddressCharacters), 0);
  EXPECT_EQ(TypedCharacter(key("SLASH"), kAddressCharacters), 0);

  onlineScreen = {};
  onlineScreen.matchPort = 47713;
  const std::tuple<const char*, bool, const char*, uint16_t> addresses[] = {
      {"127.0.0.1", true, "127.0.0.1", 47713},
      {"127.0.0.1:47714", true, "127.0.0.1", 47714},
      {"[::1]:47715", true, "::1", 47715},
      {"::1", true, "::1", 47713},
      {"HOST.LAN", true, "HOST.LAN", 47713},
      {"", false, "", 0},
      {"127.0.0.1:0", false, "", 0},
      {"127.0.0.1:99999", false, "", 0},
      {":47714", false, "", 0},
      {"host/evil", false, "", 0},
      {"host name", false, "", 0},
  };
  for (const auto& [typed, ok, host, port] : addresses) {
    OnlineOptions o;
    EXPECT_EQ(OnlineJoinOptions(typed, o), ok) << typed;
    if (!ok) continue;
    EXPECT_EQ(o.address, host) << typed;
    EXPECT_EQ(o.port, port) << typed;
    EXPECT_FALSE(o.host);
  }
  OnlineOptions tooLong;
  EXPECT_FALSE(OnlineJoinOptions(std::string(kMaxTypedAddress + 1, '1'), tooLong));

  LobbyRequest r;
  std::string error;
  EXPECT_FALSE(OnlineLobbyRequest("", LobbyRequest::Way::Quick, "", r, error));
  EXPECT_NE(error.find("settings.cfg"), std::string::npos);
  ASSERT_TRUE(OnlineLobbyRequest("127.0.0.1", LobbyRequest::Way::Quick, "", r, error));
  EXPECT_EQ(r.port, kDefaultLobbyPort);
  ASSERT_TRUE(
      OnlineLobbyRequest("127.0.0.1:47716", LobbyRequest::Way::JoinCode, "abc-def", r, error));
  EXPECT_EQ(r.port, 47716);
  EXPECT_EQ(CodeText(r.code), "ABCDEF");
  EXPECT_EQ(r.way, LobbyRequest::Way::JoinCode);
  EXPECT_FALSE(OnlineLobbyRequest("127.0.0.1", LobbyRequest::Way::JoinCode, "ABCDEI", r, error));
  EXPECT_FALSE(OnlineLobbyRequest("127.0.0.1:x", LobbyRequest::Way::Quick, "", r, error));

  EXPECT_EQ(DirectPlayLines({"192.168.1.5"}, "203.0.113.7", 7733),
            (std::vector<std::string>{"192.168.1.5", "PUBLIC 203.0.113.7", "PORT 7733"}));
  EXPECT_EQ(DirectPlayLines({}, "", 7733), std::vector<std::string>{"PORT 7733"});
}

class OnlineScreenTest : public FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    onlineScreen = {};
    onlineScreen.matchPort = 47717;
    onlineScreen.play = [this](const OnlineOptions& o) {
      played.push_back(o);
      // Back on the list, the player leaves it.
      if (leaveAfterPlay) hold(DIK_ESCAPE, elapsed() + 200, elapsed() + 220);
      return false;
    };
  }
  void TearDown() override {
    frameHook = nullptr;
    onlineScreen = {};
    FrontendTest::TearDown();
  }
  // The screen, expected to end on its own within the script (a window closed on the virtual
  // clock ten minutes on ends it otherwise).
  void run() {
    screen.postQuit(0, t0 + 600000);
    EXPECT_TRUE(OnlineMenu());
    EXPECT_LT(elapsed(), 600000u);
  }
  // A pad's reading held from t0 + from for 40 ms: a direction (x, y) and buttons.
  void pad(uint32_t from, uint32_t x, uint32_t y, uint32_t buttons = 0) {
    platform::JoystickReading r;
    r.x = x;
    r.y = y;
    r.buttons = buttons;
    screen.holdJoystick(0, r, t0 + from, t0 + from + 40);
  }
  static constexpr uint32_t kMid = 0x7FFF, kMax = 0xFFFF;
  std::vector<OnlineOptions> played;
  bool leaveAfterPlay = true;
};

TEST_F(OnlineScreenTest, AnAddressTypedOnTheKeyboardJoinsItAndEscapeBacksOut) {
  // Down twice to JOIN BY ADDRESS (the first Down with player one's own key, X), Return.
  testenv::writeFile("player1.key", " 12 2D 1F 20 2 3 4 5 6 7");
  pressInTurn({key("X"), DIK_DOWN, DIK_RETURN}, 100, 100);
  // A slip typed and taken back, then the address, then Return.
  pressInTurn(keysFor("9"), 500, 100);
  pressInTurn({key("BACK")}, 600, 100);
  pressInTurn(keysFor("127.0.0.1:47718"), 700, 60);
  pressInTurn({DIK_RETURN}, 2000, 100);
  run();
  ASSERT_EQ(played.size(), 1u);
  EXPECT_FALSE(played[0].host);
  EXPECT_EQ(played[0].address, "127.0.0.1");
  EXPECT_EQ(played[0].port, 47718);
  EXPECT_EQ(played[0].link, nullptr);
}

TEST_F(OnlineScreenTest, EscapeLeavesAFieldThenTheListAndNoLobbyMeansNoLobbyEntries) {
  leaveAfterPlay = false;
  // JOIN BY CODE and QUICK MATCH without a lobby stay on the list; JOIN BY ADDRESS opens its
  // field, where a bad address is refused and Escape goes back; Escape then leaves the list.
  pressInTurn({DIK_DOWN, DIK_RETURN, DIK_DOWN, DIK_DOWN, DIK_RETURN, DIK_UP, DIK_RETURN}, 100, 100);
  pressInTurn(keysFor(":"), 1000, 100);
  pressInTurn({DIK_RETURN, DIK_ESCAPE, DIK_ESCAPE}, 1200, 200);
  run();
  EXPECT_TRUE(played.empty());
  EXPECT_GE(elapsed(), 1600u);
  EXPECT_LT(elapsed(), 3000u);
}

TEST_F(OnlineScreenTest, PlayersNearbyListsTheWaitingHostAndChoosingItJoinsIt) {
  onlineScreen.discoveryPort = freeUdpPort();
  onlineScreen.nearbyTarget = "127.0.0.1";
  NearbyAnswerer host;
  std::string error;
  ASSERT_TRUE(host.Open(onlineScreen.discoveryPort, {47719, 9, "OTHER"}, error)) << error;
  // Down five times to PLAYERS NEARBY, chosen with the pad's first button; the pad's first
  // button again once the host has answered (and its answer has had a few frames to come).
  for (uint32_t i = 0; i < 5; ++i) pressInTurn({DIK_DOWN}, 100 + i * 100, 100);
  pad(700, kMid, kMid, 1);
  bool scheduled = false;
  frameHook = [&] {
    host.Poll(wallMs());
    if (!scheduled && host.answered() > 0) {
      scheduled = true;
      pad(elapsed() + 300, kMid, kMid, 1);
    }
  };
  run();
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].address, "127.0.0.1");
  EXPECT_EQ(played[0].port, 47719);
}

// A host meets through a lobby on 127.0.0.1; the joiner is the screen, its code picked on the
// letter grid with the pad's stick and first button.
TEST_F(OnlineScreenTest, ACodePickedOnTheGridByPadMeetsItsHostThroughTheLobby) {
  LobbyServer lobby;
  std::string error;
  ASSERT_TRUE(startLobby(lobby, error)) << error;
  onlineScreen.lobby = "127.0.0.1:" + std::to_string(lobby.port());
  LobbyRequest request;
  ASSERT_TRUE(
      OnlineLobbyRequest(onlineScreen.lobby, LobbyRequest::Way::HostCode, "", request, error))
      << error;
  LobbyClient host;
  ASSERT_TRUE(host.Start(request, error)) << error;
  for (const uint32_t until = wallMs() + 5000;
       host.code().empty() && int32_t(until - wallMs()) > 0;) {
    lobby.Service(1);
    host.Poll(1);
  }
  const std::string code = host.code();
  ASSERT_EQ(code.size(), kCodeLetters);
  frameHook = [&] {
    lobby.Service(0);
    host.Poll(0);
  };

  // The stick down once to JOIN BY CODE, the first button; then each letter by stick pushes to
  // the right along the grid (its letters, DEL, OK) and the first button; OK last.
  uint32_t at = 100;
  auto push = [&](uint32_t x, uint32_t y, uint32_t buttons) {
    pad(at, x, y, buttons);
    at += 100;
  };
  push(kMid, kMax, 0);
  push(kMid, kMid, 1);
  const std::string cells = kCodeAlphabet;
  const int32_t cellCount = int32_t(cells.size()) + 2;
  int32_t cursor = 0;
  // A wrong letter first, taken back with DEL (the cell after the letters).
  for (const int32_t target : {1, int32_t(cells.size())}) {
    for (; cursor != target; cursor = (cursor + 1) % cellCount) push(kMax, kMid, 0);
    push(kMid, kMid, 1);
  }
  for (char c : code) {
    const int32_t target = int32_t(cells.find(c));
    for (; cursor != target; cursor = (cursor + 1) % cellCount) push(kMax, kMid, 0);
    push(kMid, kMid, 1);
  }
  for (; cursor != cellCount - 1; cursor = (cursor + 1) % cellCount) push(kMax, kMid, 0);
  push(kMid, kMid, 1);
  run();
  ASSERT_EQ(played.size(), 1u);
  EXPECT_FALSE(played[0].host);
  ASSERT_NE(played[0].link, nullptr);
  // The host's side of the same meeting is ready too, once the joiner's first match packet on
  // the link comes.
  Message hello;
  EXPECT_TRUE(played[0].link->Send(hello, true));
  for (const uint32_t until = wallMs() + 5000;
       host.stage() != LobbyClient::Stage::Ready && int32_t(until - wallMs()) > 0;) {
    lobby.Service(1);
    host.Poll(1);
    Message m;
    played[0].link->Service(1, m);
  }
  EXPECT_EQ(host.stage(), LobbyClient::Stage::Ready);
  EXPECT_TRUE(host.hosting());
}

TEST_F(OnlineScreenTest, ThePadsSecondButtonTakesBackThenBacksOutOfTheFieldAndTheList) {
  leaveAfterPlay = false;
  // The stick down twice to JOIN BY ADDRESS, button 1; in the field a letter picked (A) and
  // taken back with button 2, which then (nothing typed) goes back; button 2 leaves the list.
  pad(100, kMid, kMax);
  pad(200, kMid, kMax);
  pad(300, kMid, kMid, 1);
  pad(500, kMid, kMid, 1);
  pad(600, kMid, kMid, 2);
  pad(700, kMid, kMid, 2);
  pad(900, kMid, kMid, 2);
  run();
  EXPECT_TRUE(played.empty());
  EXPECT_GE(elapsed(), 900u);
  EXPECT_LT(elapsed(), 1200u);
}

// The screen's host waits directly and at the lobby at once: a joiner met through the lobby
// meanwhile is handed over, and the match's handshake runs on the lobby's link.
class OnlineHandOverTest : public KitGameTest {};

TEST_F(OnlineHandOverTest, AJoinerMetThroughTheLobbyWhileTheHostWaitsPlaysOnTheLobbysLink) {
  LobbyServer lobby;
  std::string error;
  ASSERT_TRUE(startLobby(lobby, error)) << error;
  const std::string at = "127.0.0.1:" + std::to_string(lobby.port());
  LobbyRequest hostAsk, joinAsk;
  ASSERT_TRUE(OnlineLobbyRequest(at, LobbyRequest::Way::HostCode, "", hostAsk, error)) << error;
  LobbyClient hostClient, joinClient;
  ASSERT_TRUE(hostClient.Start(hostAsk, error)) << error;
  auto pump = [&](auto done) {
    for (const uint32_t until = wallMs() + 8000; !done() && int32_t(until - wallMs()) > 0;) {
      lobby.Service(1);
      hostClient.Poll(1);
      joinClient.Poll(1);
    }
    return done();
  };
  ASSERT_TRUE(pump([&] { return !hostClient.code().empty(); }));
  ASSERT_TRUE(
      OnlineLobbyRequest(at, LobbyRequest::Way::JoinCode, hostClient.code(), joinAsk, error));
  ASSERT_TRUE(joinClient.Start(joinAsk, error)) << error;
  ASSERT_TRUE(pump([&] { return joinClient.stage() == LobbyClient::Stage::Ready; }));

  // The joiner's match, on its side of the lobby's link, run by a thread of its own; it leaves
  // once the handshake is through.
  ASSERT_TRUE(StartCrypto(error)) << error;
  MatchConfig joinConfig;
  joinConfig.link = joinClient.TakeLink();
  joinConfig.manifest = MatchManifest();
  joinConfig.fingerprint = ManifestDigest(joinConfig.manifest);
  NetMatch joiner;
  ASSERT_TRUE(joiner.Start(joinConfig, error)) << error;
  std::atomic<bool> handshaken{false}, stop{false};
  std::thread joinSide([&] {
    for (const uint32_t until = wallMs() + 30000; !stop && int32_t(until - wallMs()) > 0;) {
      joiner.Poll(wallMs(), 2);
      if (joiner.phase() == NetMatch::Phase::Picking && !handshaken) {
        handshaken = true;
        joiner.Leave(ByeReason::Left, "the test's joiner left");
      }
      if (joiner.phase() == NetMatch::Phase::Ended) break;
    }
  });

  OnlineOptions options;
  options.host = true;
  options.port = freeUdpPort();
  int32_t waitFrames = 0;
  options.waitingScreen = [&](const std::string&, std::shared_ptr<EnetLink>& met, bool& hosting,
                              MatchPath&) {
    ++waitFrames;
    lobby.Service(0);
    hostClient.Poll(1);
    if (hostClient.stage() == LobbyClient::Stage::Ready) {
      hosting = hostClient.hosting();
      met = hostClient.TakeLink();
    }
    return waitFrames < 20000;
  };
  bool closed = false;
  int32_t exitCode = 0;
  // The message the match ends with waits for a key or a few seconds: a key ends it.
  backend.holdKey(DIK_SPACE, 0, platform::HeadlessBackend::kForever);
  const bool started = PlayOnlineMatch(options, closed, exitCode, error);
  stop = true;
  joinSide.join();
  ASSERT_TRUE(started) << error;
  EXPECT_FALSE(closed);
  EXPECT_TRUE(handshaken) << "the handshake over the lobby's link";
  EXPECT_LT(waitFrames, 20000);
}
