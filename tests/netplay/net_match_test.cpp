// Online matches on this machine (127.0.0.1), two ends in one process: the handshake and what it
// refuses, the picks, a battle run with rollback on both ends to the same confirmed frames, and
// the ends of a match. Every loop is bounded in count.
#include "netplay/net_match.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>

#include "battle/fight.h"
#include "content/content_manifest.h"
#include "replay/replay_play.h"
#include "shell/frame_pacing.h"
#include "support/kit_data.h"

namespace {

uint16_t freePort(int salt) {
  return uint16_t(20000 + (getpid() * 13 + salt * 977) % 40000);
}

struct Ends {
  NetMatch host, joiner;
  uint32_t now = 0;
  std::function<void()> between;  // run between the polls (a proxy's turn)
  // Both started; false when the host could not listen.
  bool start(MatchConfig h, MatchConfig j, int salt) {
    std::string error;
    for (int tries = 0; tries < 10; ++tries) {
      h.port = j.port = freePort(salt + tries);
      if (host.Start(h, error)) return joiner.Start(j, error);
    }
    return false;
  }
  // Polls both until done() or about two seconds of their clock.
  template <typename Done>
  bool run(Done done) {
    for (int i = 0; i < 400; ++i) {
      now += 5;
      host.Poll(now, 2);
      joiner.Poll(now, 2);
      if (between) between();
      if (done()) return true;
    }
    return false;
  }
};

uint32_t realMs() {
  return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

// A program speaking raw ENet to a host on this machine, or listening as one: it connects, sends
// what it is told and services only when asked, as a stranger would.
struct RawEnet {
  ENetHost* host = nullptr;
  std::vector<ENetPeer*> peers;
  RawEnet(size_t peerCount, uint16_t listenPort = 0) {
    enet_initialize();
    ENetAddress a{};
    a.host = ENET_HOST_ANY;
    a.port = listenPort;
    host = enet_host_create(listenPort != 0 ? &a : nullptr, peerCount, 2, 0, 0);
  }
  ~RawEnet() {
    if (host != nullptr) enet_host_destroy(host);
  }
  void connect(uint16_t port, size_t count) {
    ENetAddress a{};
    enet_address_set_host(&a, "127.0.0.1");
    a.port = port;
    for (size_t i = 0; i < count; ++i) peers.push_back(enet_host_connect(host, &a, 2, 0));
    enet_host_flush(host);
  }
  // One event at most; a packet's message decoded into got (when it decodes).
  ENetEventType service(Message* got = nullptr) {
    ENetEvent e;
    if (enet_host_service(host, &e, 0) <= 0) return ENET_EVENT_TYPE_NONE;
    if (e.type == ENET_EVENT_TYPE_CONNECT && peers.empty()) peers.push_back(e.peer);
    if (e.type == ENET_EVENT_TYPE_RECEIVE) {
      Message m;
      if (got != nullptr) *got = DecodeMessage(e.packet->data, e.packet->dataLength, m) ? m : Message{};
      enet_packet_destroy(e.packet);
    }
    return e.type;
  }
  void send(const std::vector<uint8_t>& bytes) {
    ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    enet_peer_send(peers.at(0), 0, p);
    enet_host_flush(host);
  }
};

// A host listening on a free port of this machine; 0 when none could be had.
uint16_t listen(NetMatch& host, const MatchConfig& c, int salt) {
  std::string error;
  for (int tries = 0; tries < 10; ++tries) {
    MatchConfig h = c;
    h.port = freePort(salt + tries);
    if (host.Start(h, error)) return h.port;
  }
  return 0;
}

MatchConfig config(bool host, const char* key, uint64_t fingerprint) {
  MatchConfig c;
  c.host = host;
  c.address = "127.0.0.1";
  c.key = key;
  c.fingerprint = fingerprint;
  c.nonce.fill(host ? 0x11 : 0x22);
  c.keyCost = kTestKeyCost;
  c.seed = 99;
  c.date = host ? 1765843200 : 0;
  return c;
}

}  // namespace

// A refused joiner is told why; the host notes it under its waiting text and waits on.
TEST(NetMatch, HandshakesThatFailSayWhyOnBothEnds) {
  struct Case {
    const char *hostKey, *joinKey;
    uint64_t joinFingerprint;
    const char *joinerSays, *hostSays;
  } cases[] = {
      {"", "", 2, "the two games have different characters, roster or stages",
       "the two games have different characters, roster or stages"},
      {"word", "ward", 1, "the match words (--key) of the two sides differ",
       "the match words (--key) of the two sides differ"},
      {"word", "", 1, "the host asks for a match word (--key), and none was given here",
       "the joiner gave no match word (--key)"},
      {"", "word", 1, "a match word (--key) was given here, but the host has none",
       "the joiner gave a match word (--key), and none was given here"},
  };
  int salt = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.joinerSays);
    Ends e;
    ASSERT_TRUE(
        e.start(config(true, c.hostKey, 1), config(false, c.joinKey, c.joinFingerprint), ++salt));
    ASSERT_TRUE(e.run([&] {
      return e.host.refusals() == 1 && e.joiner.phase() == NetMatch::Phase::Ended;
    })) << e.host.waitingNote()
        << " / " << e.joiner.endMessage();
    EXPECT_EQ(e.joiner.endMessage(), c.joinerSays);
    EXPECT_EQ(e.host.phase(), NetMatch::Phase::Connecting) << e.host.endMessage();
    EXPECT_EQ(e.host.waitingNote().rfind("refused 127.0.0.1:", 0), 0u) << e.host.waitingNote();
    EXPECT_TRUE(e.host.waitingNote().ends_with(std::string(": ") + c.hostSays))
        << e.host.waitingNote();
  }
}

class NetMatchBattleTest : public KitGameTest {};

// The handshake compares content file by file. Two data folders that differ only in one row of
// the sparks' rows are refused, each end naming the file; a file one end lacks is named as
// missing on the right end; other key and pad files are no other content.
TEST_F(NetMatchBattleTest, OtherContentIsRefusedNamingTheFilesOnBothEnds) {
  namespace fs = std::filesystem;
  const fs::path kit = testenv::kitDataDir();
  // A second data folder: the kit's with other keys and pads; then with its own sparks, one
  // row changed; then without that file.
  fs::create_directory("other");
  for (const auto& e : fs::directory_iterator(kit))
    if (!IsPlayerFile(e.path().filename().string()))
      fs::create_symlink(e.path(), "other" / e.path().filename());
  testenv::writeFile("other/player1.key", " 2D 12 20 1F 7 6 5 4 3 2");
  testenv::writeFile("other/pad1.cfg", "0 1 2 3 4 5\n");
  const ContentManifest here = MatchManifest();
  fs::current_path("other");
  const ContentManifest otherKeys = MatchManifest();
  fs::remove("effects");
  fs::copy(kit / "effects", "effects", fs::copy_options::recursive);
  std::string rows = testenv::readAll("effects/effects.mov");
  ASSERT_EQ(rows.rfind("0 0 1 2 3 1 -1", 0), 0u);
  rows.replace(0, 14, "0 0 1 2 3 2 -1");
  testenv::writeFile("effects/effects.mov", rows);
  const ContentManifest there = MatchManifest();
  fs::remove("effects/effects.mov");
  const ContentManifest lacking = MatchManifest();
  fs::current_path(folder);
  ASSERT_GT(here.size(), 100u);
  EXPECT_EQ(std::count_if(here.begin(), here.end(),
                          [](const ManifestFile& f) { return f.path == "clist.cfg"; }),
            1);
  for (const ManifestFile& f : here) ASSERT_FALSE(IsPlayerFile(f.path)) << f.path;

  auto configFor = [](bool host, const ContentManifest& m) {
    MatchConfig c = config(host, "", 0);
    c.manifest = m;
    c.fingerprint = ManifestDigest(m);
    return c;
  };
  struct Case {
    const char* what;
    ContentManifest joiner;
    const char *hostSays, *joinerSays;  // null: the handshake passes
  } cases[] = {
      {"other keys", otherKeys, nullptr, nullptr},
      {"other sparks", there, "effects/effects.mov differs", "effects/effects.mov differs"},
      {"no sparks' rows", lacking, "effects/effects.mov missing on the other side",
       "effects/effects.mov missing here"},
  };
  int salt = 60;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ends e;
    ASSERT_TRUE(e.start(configFor(true, here), configFor(false, c.joiner), ++salt));
    ASSERT_TRUE(e.run([&] {
      return (e.host.phase() == NetMatch::Phase::Picking || e.host.refusals() > 0) &&
             e.joiner.phase() != NetMatch::Phase::Connecting &&
             e.joiner.phase() != NetMatch::Phase::Handshake;
    })) << e.host.waitingNote()
        << " / " << e.joiner.endMessage();
    if (c.hostSays == nullptr) {
      EXPECT_EQ(e.host.phase(), NetMatch::Phase::Picking) << e.host.waitingNote();
      EXPECT_EQ(e.joiner.phase(), NetMatch::Phase::Picking) << e.joiner.endMessage();
      continue;
    }
    // The host names the files and waits on for another joiner.
    const std::string refused = "the two games' content differs: ";
    EXPECT_EQ(e.joiner.phase(), NetMatch::Phase::Ended);
    EXPECT_EQ(e.joiner.endMessage(), refused + c.joinerSays);
    EXPECT_EQ(e.host.phase(), NetMatch::Phase::Connecting);
    EXPECT_TRUE(e.host.waitingNote().ends_with(refused + c.hostSays)) << e.host.waitingNote();
  }
}

// A keyed match: both pick, the battle runs on both ends with rollback over the real link, and
// both confirm the same inputs and checkpoints, though their players set up their keys and pads
// each their own way; then one end leaves and the other is told.
TEST_F(NetMatchBattleTest, BothEndsPlayTheSameBattle) {
  Ends e;
  ASSERT_TRUE(e.start(config(true, "word", 7), config(false, "word", 7), 40));
  ASSERT_TRUE(e.run([&] {
    return e.host.phase() == NetMatch::Phase::Picking &&
           e.joiner.phase() == NetMatch::Phase::Picking;
  })) << e.host.endMessage()
      << " / " << e.joiner.endMessage();
  EXPECT_EQ(e.joiner.seed(), 99u);
  EXPECT_EQ(e.joiner.date(), 1765843200);
  e.host.Pick(2);
  e.joiner.Pick(5);
  int32_t l = -1, r = -1;
  ASSERT_TRUE(e.run([&] { return e.host.Picks(l, r) && e.joiner.Picks(l, r); }));
  EXPECT_EQ(l, 2);
  EXPECT_EQ(r, 5);

  // Each end loads its own fight; the joiner's player has other keys and a pad set up.
  Fight hostFight, joinerFight;
  ASSERT_TRUE(hostFight.Start(l, r, e.host.seed(), 3));
  std::filesystem::remove("player1.key");
  testenv::writeFile("player1.key", " 2D 12 20 1F 7 6 5 4 3 2");
  testenv::writeFile("pad1.cfg", "6 5 4 3 2 1\n");
  ASSERT_TRUE(joinerFight.Start(l, r, e.host.seed(), 3));
  ASSERT_NE(hostFight.controls[0].keys[0], joinerFight.controls[0].keys[0]);
  auto stepOf = [](const Fight& fight) {
    return [&fight](BattleState& s, const FrameInput& in, FrameEvents& ev) {
      return fight.StepState(s, in, ev);
    };
  };
  e.host.BeginBattle(hostFight.state, stepOf(hostFight));
  e.joiner.BeginBattle(joinerFight.state, stepOf(joinerFight));
  constexpr uint32_t kFrames = 400;
  for (int tick = 0; tick < 4000; ++tick) {
    e.now += 3;
    for (NetMatch* m : {&e.host, &e.joiner}) {
      const int32_t side = m == &e.host ? 0 : 1;
      SideInput in = IdleInput();
      in.keys = uint16_t((m->rollback()->localFrames() / 9 + uint32_t(side) * 3) % 64);
      FrameEvents ev;
      bool stepped = false;
      m->BattleFrame(in, e.now, ev, stepped);
    }
    if (e.host.rollback()->confirmed() >= kFrames && e.joiner.rollback()->confirmed() >= kFrames)
      break;
    usleep(200);
  }
  ASSERT_EQ(e.host.phase(), NetMatch::Phase::Battle) << e.host.endMessage();
  ASSERT_EQ(e.joiner.phase(), NetMatch::Phase::Battle) << e.joiner.endMessage();
  ASSERT_GE(e.host.rollback()->confirmed(), kFrames);
  ASSERT_GE(e.joiner.rollback()->confirmed(), kFrames);
  const std::vector<FrameInput> a = e.host.ConfirmedInputs(), b = e.joiner.ConfirmedInputs();
  const size_t n = std::min(a.size(), b.size());
  for (size_t f = 0; f < n; ++f) {
    ASSERT_EQ(a[f].sides[0].keys, b[f].sides[0].keys) << f;
    ASSERT_EQ(a[f].sides[1].keys, b[f].sides[1].keys) << f;
  }
  const Rollback &ra = *e.host.rollback(), &rb = *e.joiner.rollback();
  const uint32_t checks = std::min(ra.checkpointCount(), rb.checkpointCount());
  ASSERT_GE(checks, kFrames / Rollback::kCheckpointEvery);
  for (uint32_t i = 0; i < checks; ++i)
    EXPECT_EQ(ra.CheckpointAt(i).crc, rb.CheckpointAt(i).crc) << i;
  EXPECT_EQ(e.host.dropped() + e.joiner.dropped(), 0u);

  e.joiner.Leave(ByeReason::Left, "you left");
  ASSERT_TRUE(e.run([&] { return e.host.phase() == NetMatch::Phase::Ended; }));
  EXPECT_NE(e.host.endMessage().find("left"), std::string::npos) << e.host.endMessage();
}

// A host choosing both fighters (headless matches) sets the joiner's only when the joiner follows
// the host's picks; a joiner picking on character select keeps its own.
TEST(NetMatch, TheHostChoosesTheJoinersFighterOnlyForAFollower) {
  for (const bool follows : {true, false}) {
    SCOPED_TRACE(follows);
    Ends e;
    MatchConfig j = config(false, "", 1);
    j.followHostPicks = follows;
    ASSERT_TRUE(e.start(config(true, "", 1), j, follows ? 110 : 130));
    ASSERT_TRUE(e.run([&] { return e.joiner.phase() == NetMatch::Phase::Picking; }));
    e.host.Choose(6, 3);
    int32_t l = -1, r = -1;
    EXPECT_TRUE(e.host.Picks(l, r));
    EXPECT_EQ(e.run([&] { return e.joiner.Picks(l, r); }), follows);
    EXPECT_EQ(l, 6);
    EXPECT_EQ(r, follows ? 3 : -1);
  }
}

// A peer that goes silent interrupts the match after three quarters of a second, with a countdown
// of five seconds; then the match ends, without a hang.
TEST(NetMatch, ASilentPeerEndsTheMatch) {
  Ends e;
  ASSERT_TRUE(e.start(config(true, "", 1), config(false, "", 1), 70));
  ASSERT_TRUE(e.run([&] {
    return e.host.phase() == NetMatch::Phase::Picking &&
           e.joiner.phase() == NetMatch::Phase::Picking;
  }));
  // The joiner stops answering: only the host is polled from here, its clock running on.
  const uint32_t from = e.now;
  uint32_t interruptedAfter = 0, endedAfter = 0, leftAtStart = 0;
  for (int i = 0; i < 200 && e.host.phase() != NetMatch::Phase::Ended; ++i) {
    e.now += 50;
    e.host.Poll(e.now, 0);
    if (e.host.interrupted() && interruptedAfter == 0) {
      interruptedAfter = e.now - from;
      leftAtStart = e.host.lostInMs(e.now);
    }
  }
  endedAfter = e.now - from;
  EXPECT_EQ(e.host.phase(), NetMatch::Phase::Ended);
  EXPECT_EQ(e.host.endMessage(), kConnectionLost);
  EXPECT_GT(interruptedAfter, kPeerInterruptMs);
  EXPECT_LE(interruptedAfter, kPeerInterruptMs + 100);
  EXPECT_GT(leftAtStart, kPeerLostMs - 100);
  EXPECT_LE(leftAtStart, kPeerLostMs);
  EXPECT_GT(endedAfter, kPeerInterruptMs + kPeerLostMs);
  EXPECT_LE(endedAfter, kPeerInterruptMs + kPeerLostMs + 150);
}

// One end's battle goes another way (as a build that steps differently would): both ends stop
// with the frame of the first checkpoint that differs.
TEST_F(NetMatchBattleTest, ADesyncEndsTheMatchOnBothEnds) {
  Ends e;
  ASSERT_TRUE(e.start(config(true, "", 7), config(false, "", 7), 90));
  ASSERT_TRUE(e.run([&] {
    return e.host.phase() == NetMatch::Phase::Picking &&
           e.joiner.phase() == NetMatch::Phase::Picking;
  }));
  Fight fight;
  ASSERT_TRUE(fight.Start(0, 1, e.host.seed(), 3));
  auto step = [&](BattleState& s, const FrameInput& in, FrameEvents& ev) {
    return fight.StepState(s, in, ev);
  };
  e.host.BeginBattle(fight.state, step);
  e.joiner.BeginBattle(fight.state, [&](BattleState& s, const FrameInput& in, FrameEvents& ev) {
    const bool more = step(s, in, ev);
    if (s.phase_frames == 100) s.warriors[1].status.ki += 1;  // drifts at its 100th frame
    return more;
  });
  for (int tick = 0; tick < 4000; ++tick) {
    e.now += 3;
    FrameEvents ev;
    bool stepped = false;
    e.host.BattleFrame(IdleInput(), e.now, ev, stepped);
    e.joiner.BattleFrame(IdleInput(), e.now, ev, stepped);
    if (e.host.phase() == NetMatch::Phase::Ended && e.joiner.phase() == NetMatch::Phase::Ended)
      break;
    usleep(200);
  }
  ASSERT_TRUE(e.run([&] {
    return e.host.phase() == NetMatch::Phase::Ended && e.joiner.phase() == NetMatch::Phase::Ended;
  }));
  EXPECT_EQ(e.host.endMessage().rfind("desync at frame ", 0), 0u) << e.host.endMessage();
  EXPECT_EQ(e.joiner.endMessage().rfind("desync at frame ", 0), 0u) << e.joiner.endMessage();
  EXPECT_EQ(e.host.endMessage(), e.joiner.endMessage());
}

// Strangers cannot knock a waiting host off: half-open connections filling every slot, a client
// that connects and says nothing, a joiner with another word and one of another version are each
// let go or refused, saying why, and a real joiner then connects within two seconds and plays.
TEST(NetMatch, TheHostStaysOpenThroughStrangers) {
  enum class Stranger { HalfOpen, Silent, OtherWord, OtherVersion };
  struct Case {
    const char* what;
    Stranger stranger;
    const char* hostNotes;  // null: nothing to say
  } cases[] = {
      {"as many half-open connections as the host has slots", Stranger::HalfOpen, nullptr},
      {"a client that connects and says nothing", Stranger::Silent, nullptr},
      {"a joiner with another word", Stranger::OtherWord,
       "the match words (--key) of the two sides differ"},
      {"a joiner of another protocol version", Stranger::OtherVersion,
       "the two games speak different protocol versions"},
  };
  int salt = 200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NetMatch host, joiner;
    const uint16_t port = listen(host, config(true, "word", 1), salt += 20);
    ASSERT_NE(port, 0);
    // Polls the host (and whatever else is given) until done() or about `ms` of real time.
    auto pollUntil = [&](auto done, uint32_t ms, auto&& also) {
      for (const uint32_t until = realMs() + ms; int32_t(until - realMs()) > 0;) {
        host.Poll(realMs(), 2);
        also();
        if (done()) return true;
      }
      return false;
    };
    auto nothing = [] {};
    RawEnet raw(8);
    NetMatch other;
    if (c.stranger == Stranger::HalfOpen) {
      raw.connect(port, 8);  // never serviced again: none of them answers the host
      pollUntil([] { return false; }, 50, nothing);
    } else if (c.stranger == Stranger::Silent) {
      raw.connect(port, 1);
      ENetEventType last = ENET_EVENT_TYPE_NONE;
      ASSERT_TRUE(pollUntil([&] { return last == ENET_EVENT_TYPE_CONNECT; }, 1000,
                            [&] { last = raw.service(); }));
      // Connected, and it goes on answering ENet but says nothing: the host lets it go, past
      // the silence that would end a match.
      ASSERT_TRUE(pollUntil([&] { return last == ENET_EVENT_TYPE_DISCONNECT; }, 3000,
                            [&] { last = raw.service(); }));
      pollUntil([] { return false; }, kPeerTimeoutMs + 200, nothing);
    } else if (c.stranger == Stranger::OtherWord) {
      MatchConfig j = config(false, "ward", 1);
      j.port = port;
      std::string error;
      ASSERT_TRUE(other.Start(j, error)) << error;
      ASSERT_TRUE(pollUntil([&] { return other.phase() == NetMatch::Phase::Ended; }, 2000,
                            [&] { other.Poll(realMs(), 0); }));
      EXPECT_EQ(other.endMessage(), "the match words (--key) of the two sides differ");
    } else {
      raw.connect(port, 1);
      ENetEventType last = ENET_EVENT_TYPE_NONE;
      ASSERT_TRUE(pollUntil([&] { return last == ENET_EVENT_TYPE_CONNECT; }, 1000,
                            [&] { last = raw.service(); }));
      raw.send({uint8_t(MessageKind::Hello), 3, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 8, 7, 6, 5, 4, 3, 2});
      Message answer;
      ASSERT_TRUE(pollUntil([&] { return answer.kind == MessageKind::Welcome; }, 1000,
                            [&] { raw.service(&answer); }));
      EXPECT_EQ(answer.refused, RefuseReason::Version);
    }
    ASSERT_EQ(host.phase(), NetMatch::Phase::Connecting) << host.endMessage();
    if (c.hostNotes != nullptr) {
      EXPECT_TRUE(host.waitingNote().ends_with(c.hostNotes)) << host.waitingNote();
    } else {
      EXPECT_EQ(host.refusals(), 0u) << host.waitingNote();
    }

    MatchConfig j = config(false, "word", 1);
    j.port = port;
    std::string error;
    ASSERT_TRUE(joiner.Start(j, error)) << error;
    const uint32_t began = realMs();
    ASSERT_TRUE(pollUntil(
        [&] {
          return host.phase() == NetMatch::Phase::Picking &&
                 joiner.phase() == NetMatch::Phase::Picking;
        },
        2000, [&] { joiner.Poll(realMs(), 0); }))
        << host.endMessage() << " / " << joiner.endMessage();
    EXPECT_LT(realMs() - began, 2000u);
    host.Pick(3);
    joiner.Pick(4);
    int32_t l = -1, r = -1, jl = -1, jr = -1;
    ASSERT_TRUE(pollUntil([&] { return host.Picks(l, r) && joiner.Picks(jl, jr); }, 1000,
                          [&] { joiner.Poll(realMs(), 0); }));
    EXPECT_EQ(r, 4);
    EXPECT_EQ(jl, 3);
  }
}

// Once the host has its opponent, a second joiner is told the host is busy; a joiner where
// nobody hosts is told so within a few seconds.
TEST(NetMatch, JoinersAreToldTheHostIsBusyOrAbsent) {
  Ends e;
  ASSERT_TRUE(e.start(config(true, "", 1), config(false, "", 1), 300));
  ASSERT_TRUE(e.run([&] { return e.host.phase() == NetMatch::Phase::Picking; }));
  NetMatch late;
  MatchConfig j = config(false, "", 1);
  j.port = freePort(300);
  std::string error;
  for (int tries = 0; tries < 10 && !late.Start(j, error); ++tries) j.port = freePort(301 + tries);
  ASSERT_TRUE(e.run([&] {
    late.Poll(e.now, 0);
    return late.phase() == NetMatch::Phase::Ended;
  }));
  EXPECT_EQ(late.endMessage(), "the host is busy with another match");
  EXPECT_EQ(e.host.phase(), NetMatch::Phase::Picking);
  EXPECT_EQ(e.joiner.phase(), NetMatch::Phase::Picking);

  // Nobody at this port: the joiner gives up by its own clock, a few seconds on.
  NetMatch lonely;
  MatchConfig nobody = config(false, "", 1);
  nobody.port = freePort(350);
  ASSERT_TRUE(lonely.Start(nobody, error)) << error;
  uint32_t now = 0;
  for (int i = 0; i < 200 && lonely.phase() != NetMatch::Phase::Ended; ++i) {
    now += 50;
    lonely.Poll(now, 1);
  }
  EXPECT_EQ(lonely.endMessage(), "nobody answered at 127.0.0.1:" + std::to_string(nobody.port));
  EXPECT_LE(now, kConnectAnswerMs + 100);
}

// A host that does not know the word cannot pass for one that does: the joiner refuses a host
// that proves another word, one that accepts without proving any, and one that asks for none.
TEST(NetMatch, AJoinerRefusesAHostThatDoesNotKnowTheWord) {
  enum class Fake { ProvesAnotherWord, SkipsTheProof, AsksForNone };
  struct Case {
    const char* what;
    Fake fake;
    const char* joinerSays;
  } cases[] = {
      {"proves another word", Fake::ProvesAnotherWord,
       "the host does not know the match word (--key)"},
      {"accepts without a proof", Fake::SkipsTheProof,
       "the host does not know the match word (--key)"},
      {"asks for no word", Fake::AsksForNone,
       "a match word (--key) was given here, but the host has none"},
  };
  int salt = 400;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<RawEnet> fake;
    uint16_t port = 0;
    for (int tries = 0; tries < 10 && (fake == nullptr || fake->host == nullptr); ++tries) {
      port = freePort(salt += 10);
      fake = std::make_unique<RawEnet>(1, port);
    }
    ASSERT_NE(fake->host, nullptr);
    NetMatch joiner;
    MatchConfig j = config(false, "word", 1);
    j.port = port;
    std::string error;
    ASSERT_TRUE(joiner.Start(j, error)) << error;
    Nonce hostNonce;
    hostNonce.fill(0x33);
    Message welcome;
    welcome.kind = MessageKind::Welcome;
    welcome.nonce = hostNonce;
    uint32_t now = 0;
    bool reachedPicking = false;
    for (int i = 0; i < 400 && joiner.phase() != NetMatch::Phase::Ended; ++i) {
      now += 5;
      joiner.Poll(now, 2);
      reachedPicking = reachedPicking || joiner.phase() == NetMatch::Phase::Picking;
      Message got;
      if (fake->service(&got) != ENET_EVENT_TYPE_RECEIVE) continue;
      if (got.kind == MessageKind::Hello) {
        welcome.keyRequired = c.fake != Fake::AsksForNone;
        fake->send(EncodeMessage(welcome));
      } else if (got.kind == MessageKind::Proof) {
        if (c.fake == Fake::ProvesAnotherWord) {
          MatchKey guess;
          ASSERT_TRUE(DeriveMatchKey("ward", hostNonce, j.nonce, kTestKeyCost, guess, error));
          Message proof;
          proof.kind = MessageKind::Proof;
          proof.proof = MakeProof(guess.hostProof, hostNonce, j.nonce);
          fake->send(EncodeMessage(proof));
        }
        welcome.keyRequired = false;
        fake->send(EncodeMessage(welcome));
      }
    }
    EXPECT_FALSE(reachedPicking);
    EXPECT_EQ(joiner.endMessage(), c.joinerSays);
  }
}

namespace {

// A UDP relay on this machine between a joiner and its host that can change one byte of the
// next large datagram the joiner sends: a packet changed on the way.
struct Relay {
  int front = -1, back = -1;  // the joiner's side, the host's side
  sockaddr_in joiner{}, host{};
  bool joinerKnown = false;
  bool changeNext = false;
  uint16_t port = 0;
  Relay(uint16_t hostPort, uint16_t listenPort) {
    front = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    back = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(listenPort);
    if (bind(front, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) port = listenPort;
    host = a;
    host.sin_port = htons(hostPort);
  }
  ~Relay() {
    close(front);
    close(back);
  }
  // Passes on what is waiting each way, a bounded number of datagrams.
  void pump() {
    uint8_t buffer[2048];
    for (int i = 0; i < 64; ++i) {
      socklen_t size = sizeof joiner;
      const ssize_t n = recvfrom(front, buffer, sizeof buffer, 0,
                                 reinterpret_cast<sockaddr*>(&joiner), &size);
      if (n <= 0) break;
      joinerKnown = true;
      if (changeNext && n >= 40) {  // a message, not a bare acknowledgement or ping
        buffer[n - 1] ^= 0x01;
        changeNext = false;
      }
      sendto(back, buffer, size_t(n), 0, reinterpret_cast<sockaddr*>(&host), sizeof host);
    }
    for (int i = 0; i < 64; ++i) {
      const ssize_t n = recv(back, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      if (joinerKnown)
        sendto(front, buffer, size_t(n), 0, reinterpret_cast<sockaddr*>(&joiner), sizeof joiner);
    }
  }
};

}  // namespace

// In a keyed match every packet is sealed: one changed on the way is dropped and counted, and
// what follows it is taken.
TEST(NetMatch, AChangedPacketOfAKeyedMatchIsDropped) {
  Ends e;
  MatchConfig h = config(true, "word", 1), j = config(false, "word", 1);
  std::string error;
  uint16_t hostPort = 0;
  for (int tries = 0; tries < 10 && hostPort == 0; ++tries) {
    h.port = freePort(500 + tries);
    if (e.host.Start(h, error)) hostPort = h.port;
  }
  ASSERT_NE(hostPort, 0) << error;
  std::unique_ptr<Relay> relay;
  for (int tries = 0; tries < 10 && (relay == nullptr || relay->port == 0); ++tries)
    relay = std::make_unique<Relay>(hostPort, freePort(520 + tries));
  ASSERT_NE(relay->port, 0);
  j.port = relay->port;
  ASSERT_TRUE(e.joiner.Start(j, error)) << error;
  e.between = [&] { relay->pump(); };
  ASSERT_TRUE(e.run([&] {
    return e.host.phase() == NetMatch::Phase::Picking &&
           e.joiner.phase() == NetMatch::Phase::Picking;
  })) << e.host.waitingNote()
      << " / " << e.joiner.endMessage();
  ASSERT_EQ(e.host.dropped(), 0u);

  relay->changeNext = true;
  e.joiner.Pick(3);
  ASSERT_TRUE(e.run([&] { return e.host.forged() == 1; }));
  int32_t l = -1, r = -1;
  EXPECT_FALSE(e.host.Picks(l, r));
  EXPECT_EQ(r, -1);
  e.joiner.Pick(4);
  ASSERT_TRUE(e.run([&] {
    e.host.Picks(l, r);
    return r >= 0;
  }));
  EXPECT_EQ(r, 4);
  EXPECT_EQ(e.host.dropped(), 1u);
  EXPECT_EQ(e.host.phase(), NetMatch::Phase::Picking);
}

TEST(NetMatchDelay, TheFramesOfAOneWayTripRoundedUpWithinRange) {
  static_assert(kFrameMs == 14);
  const std::pair<uint32_t, int32_t> cases[] = {{0, 1},  {28, 1},  {29, 2}, {56, 2}, {57, 3},
                                                {84, 3}, {85, 4},  {112, 4}, {5000, 4},
                                                {UINT32_MAX, 4}};
  for (const auto& [ms, frames] : cases) EXPECT_EQ(DelayForRoundTrip(ms), frames) << ms;
}

// The host decides the match's delay and the joiner takes it: the host's --delay, else the
// joiner's, else the one the round trip it measured calls for; the measure sees the simulated
// network's delay both ways.
TEST(NetMatchDelay, TheHostDecidesFromTheRoundTripUnlessADelayIsGiven) {
  struct Case {
    int32_t hostDelay, joinDelay;
    uint32_t networkMs;  // each way, give or take a quarter
    int32_t want;        // -1: as the round trip measured calls for
  } cases[] = {
      {kChooseDelay, kChooseDelay, 0, 1},  {kChooseDelay, kChooseDelay, 30, -1},
      {kChooseDelay, kChooseDelay, 100, 4}, {3, kChooseDelay, 100, 3},
      {kChooseDelay, 5, 0, 5},              {0, 6, 0, 0},
  };
  int salt = 700;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.hostDelay) + " " + std::to_string(c.joinDelay) + " " +
                 std::to_string(c.networkMs));
    MatchConfig h = config(true, "", 1), j = config(false, "", 1);
    h.delay = c.hostDelay;
    j.delay = c.joinDelay;
    h.network.delayMs = j.network.delayMs = c.networkMs;
    j.network.seed = 2;
    Ends e;
    ASSERT_TRUE(e.start(h, j, salt += 3));
    const uint32_t began = realMs();
    while ((e.host.phase() != NetMatch::Phase::Picking ||
            e.joiner.phase() != NetMatch::Phase::Picking) &&
           realMs() - began < 5000) {
      e.host.Poll(realMs(), 1);
      e.joiner.Poll(realMs(), 1);
    }
    ASSERT_EQ(e.host.phase(), NetMatch::Phase::Picking) << e.host.endMessage();
    ASSERT_EQ(e.joiner.phase(), NetMatch::Phase::Picking) << e.joiner.endMessage();
    EXPECT_EQ(e.joiner.delay(), e.host.delay());
    const uint32_t measured = e.host.measuredRoundTripMs();
    if (c.hostDelay != kChooseDelay || c.joinDelay != kChooseDelay) {
      EXPECT_EQ(measured, 0u);
    } else {
      EXPECT_GE(measured, c.networkMs * 2 * 3 / 4);
      EXPECT_LE(measured, c.networkMs * 2 * 5 / 4 + 50);
      EXPECT_EQ(e.host.delay(), DelayForRoundTrip(measured));
    }
    if (c.want >= 0) {
      EXPECT_EQ(e.host.delay(), c.want);
    }
  }
}
