// Online matches on this machine (127.0.0.1), two ends in one process: the handshake and what it
// refuses, the picks, a battle run with rollback on both ends to the same confirmed frames, and
// the ends of a match. Every loop is bounded in count.
#include "netplay/net_match.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "battle/fight.h"
#include "content/content_manifest.h"
#include "replay/replay_play.h"
#include "support/kit_data.h"

namespace {

uint16_t freePort(int salt) {
  return uint16_t(20000 + (getpid() * 13 + salt * 977) % 40000);
}

struct Ends {
  NetMatch host, joiner;
  uint32_t now = 0;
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
      if (done()) return true;
    }
    return false;
  }
};

MatchConfig config(bool host, const char* key, uint64_t fingerprint) {
  MatchConfig c;
  c.host = host;
  c.address = "127.0.0.1";
  c.key = key;
  c.fingerprint = fingerprint;
  c.nonce = host ? 0x1111 : 0x2222;
  c.seed = 99;
  c.date = host ? 1765843200 : 0;
  return c;
}

}  // namespace

TEST(NetMatch, HandshakesThatFailSayWhyOnBothEnds) {
  struct Case {
    const char *hostKey, *joinKey;
    uint64_t joinFingerprint;
    const char* says;
  } cases[] = {
      {"", "", 2, "different characters, roster or stages"},
      {"word", "ward", 1, "keys of the two sides differ"},
      {"word", "", 1, "asks for a key"},
      {"", "word", 1, "host has no key"},
  };
  int salt = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    Ends e;
    ASSERT_TRUE(
        e.start(config(true, c.hostKey, 1), config(false, c.joinKey, c.joinFingerprint), ++salt));
    ASSERT_TRUE(e.run([&] {
      return e.host.phase() == NetMatch::Phase::Ended && e.joiner.phase() == NetMatch::Phase::Ended;
    })) << e.host.endMessage()
        << " / " << e.joiner.endMessage();
    const std::string both = e.host.endMessage() + " / " + e.joiner.endMessage();
    EXPECT_NE(both.find(c.says), std::string::npos) << both;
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
      return e.host.phase() != NetMatch::Phase::Connecting &&
             e.host.phase() != NetMatch::Phase::Handshake &&
             e.joiner.phase() != NetMatch::Phase::Connecting &&
             e.joiner.phase() != NetMatch::Phase::Handshake;
    })) << e.host.endMessage()
        << " / " << e.joiner.endMessage();
    if (c.hostSays == nullptr) {
      EXPECT_EQ(e.host.phase(), NetMatch::Phase::Picking) << e.host.endMessage();
      EXPECT_EQ(e.joiner.phase(), NetMatch::Phase::Picking) << e.joiner.endMessage();
      continue;
    }
    ASSERT_TRUE(e.run([&] {
      return e.host.phase() == NetMatch::Phase::Ended && e.joiner.phase() == NetMatch::Phase::Ended;
    }));
    const std::string refused = "the two games' content differs: ";
    EXPECT_EQ(e.host.endMessage(), refused + c.hostSays);
    EXPECT_EQ(e.joiner.endMessage(), refused + c.joinerSays);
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
