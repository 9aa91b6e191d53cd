// vantorel-sim: its command line, key scripts, and deterministic runs over the kit's data.
#include "sim.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <vector>

#include "key_script.h"
#include "replay/replay_file.h"
#include "replay/replay_record.h"
#include "sim/sim_run_fixture.h"
#include "support/kit_data.h"
#include "support/test_env.h"

namespace {

using testenv::readAll;

// The newline that ends the text adds no empty last entry, so "a\nb\n" gives two lines and an
// empty text gives none. The tests rely on this when they compare the number of trace lines with
// the number of frames.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The number after "key": in one trace line's object (the first such key).
int64_t field(const std::string& line, const std::string& key, size_t from = 0) {
  // The search includes both quotes and the colon, so "anim" does not match inside "air_anim". A
  // caller starts `from` at an object such as "w1" to get that fighter's value and not an earlier
  // one with the same key.
  size_t at = line.find("\"" + key + "\":", from);
  EXPECT_NE(at, std::string::npos) << key;
  // The 3 skips the two quotes and the colon: for "x":12 found at 0, the number starts at 0 + 1 +
  // 3 = 4. stoll stops at the first character that is not a digit, so the rest of the line does no
  // harm.
  return std::stoll(line.substr(at + key.size() + 3));
}

}  // namespace

TEST(SimArguments, AcceptsTheDocumentedForms) {
  sim::Options o;
  std::string error;
  ASSERT_TRUE(sim::ParseArguments({"--data", "d", "--seed", "42", "--keys", "k", "--max-frames",
                                   "900", "--trace", "t", "--frames", "f", "--every", "5",
                                   "--battle", "2", "5", "1"},
                                  o, error))
      << error;
  EXPECT_EQ(o.mode, sim::Mode::Battle);
  EXPECT_EQ(o.seed, 42u);
  EXPECT_EQ(o.maxFrames, 900);
  EXPECT_EQ(o.every, 5);
  EXPECT_EQ(o.character1, 2);
  EXPECT_EQ(o.character2, 5);
  EXPECT_EQ(o.humans, 1);
  // `o = {}` clears the options before the parser gets the same object. Without it a value left by
  // the command line before could satisfy the checks that follow.
  ASSERT_TRUE(sim::ParseArguments({"--training", "3", "4"}, o = {}, error));
  EXPECT_EQ(o.mode, sim::Mode::Training);
  ASSERT_TRUE(sim::ParseArguments({"--program"}, o = {}, error));
  EXPECT_EQ(o.mode, sim::Mode::Program);
  ASSERT_TRUE(sim::ParseArguments(
      {"--host", "7000", "--battle", "3", "4", "--net-sim", "150,5", "--delay", "0"}, o = {},
      error))
      << error;
  EXPECT_TRUE(o.online.host);
  EXPECT_EQ(o.online.port, 7000);
  EXPECT_EQ(o.character2, 4);
  // The first two numbers of --net-sim are the delay in milliseconds and the loss in percent; the
  // longer form below adds when a cut begins and how long it lasts.
  EXPECT_EQ(o.online.network.delayMs, 150u);
  EXPECT_EQ(o.online.network.lossPercent, 5u);
  EXPECT_EQ(o.online.delay, 0);
  ASSERT_TRUE(sim::ParseArguments({"--join", "127.0.0.1", "--net-sim", "0,0,2000,3000"}, o = {},
                                  error))
      << error;
  EXPECT_EQ(o.online.network.cutAtMs, 2000u);
  EXPECT_EQ(o.online.network.cutForMs, 3000u);
  // Delay and loss are both 0 here, so the cut alone must be enough to make the network simulation
  // active.
  EXPECT_TRUE(o.online.network.active());
  // --host's port may be left out, as the game's may; a replay file given alone is played.
  ASSERT_TRUE(sim::ParseArguments({"--host", "--battle", "3", "4"}, o = {}, error)) << error;
  EXPECT_TRUE(o.online.host);
  EXPECT_EQ(o.online.port, kDefaultPort);
  EXPECT_EQ(o.character1, 3);
  // mkdtemp writes the folder's real name over the X's, so this has to be a writable array and not
  // a pointer to a literal. The parser looks into the file itself, which is why a real one is
  // made.
  char folder[] = "/tmp/vantorel-sim-args-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string fight = std::string(folder) + "/fight";  // known by its start, not its name
  // The length is given by sizeof, so the magic is copied whole without depending on a terminating
  // zero. What follows it is no replay: parsing goes by the opening bytes and leaves decoding to
  // the run.
  testenv::writeFile(fight, std::string(kReplayMagic, sizeof kReplayMagic) + "rest");
  ASSERT_TRUE(sim::ParseArguments({"--seed", "3", fight}, o = {}, error)) << error;
  EXPECT_EQ(o.mode, sim::Mode::Replay);
  EXPECT_EQ(o.replay, fight);
  // The same file named by --replay and again on its own is refused, even though the two agree.
  EXPECT_FALSE(sim::ParseArguments({"--replay", fight, fight}, o = {}, error));
  std::filesystem::remove_all(folder);
  // The brackets keep the colons of an IPv6 address apart from the one before the port; they are
  // not part of the stored address.
  ASSERT_TRUE(sim::ParseArguments({"--join", "[::1]:7002"}, o = {}, error)) << error;
  EXPECT_EQ(o.online.address, "::1");
  EXPECT_EQ(o.online.port, 7002);
  ASSERT_TRUE(sim::ParseArguments({"--join", "127.0.0.1:7001", "--key", "w"}, o = {}, error));
  EXPECT_EQ(o.mode, sim::Mode::Join);
  EXPECT_EQ(o.online.address, "127.0.0.1");
  EXPECT_EQ(o.online.port, 7001);
  // Watching: at a host (its port 7733 unless given), or the Nth match a lobby lists.
  ASSERT_TRUE(sim::ParseArguments({"--watch", "127.0.0.1", "--record", "w.vrp"}, o = {}, error))
      << error;
  EXPECT_EQ(o.mode, sim::Mode::Watch);
  EXPECT_FALSE(o.watch.viaLobby);
  EXPECT_EQ(o.watch.port, kDefaultPort);
  EXPECT_EQ(o.record, "w.vrp");
  ASSERT_TRUE(sim::ParseArguments({"--lobby", "127.0.0.1", "--watch", "3"}, o = {}, error))
      << error;
  EXPECT_TRUE(o.watch.viaLobby);
  EXPECT_EQ(o.watch.port, kDefaultLobbyPort);
  EXPECT_EQ(o.watch.nth, 3);
  // --watch is followed by another option instead of a number, so it falls back to the first
  // match. The two options may also come in either order, and the port given belongs to the lobby.
  ASSERT_TRUE(sim::ParseArguments({"--watch", "--lobby", "127.0.0.1:47600"}, o = {}, error))
      << error;
  EXPECT_EQ(o.watch.nth, 1);
  EXPECT_EQ(o.watch.port, 47600);
}

TEST(SimArguments, RefusesBadCommandLines) {
  // Each row must fail by itself: values missing, not numbers or out of range, options that need
  // or exclude one another, and modes given twice. Several sit just past a limit or between two
  // valid forms: a loss of 101 percent, or three numbers for --net-sim, which takes two or four.
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"--battle", "1", "2"},
      {"--battle", "1", "2", "4"},
      {"--battle", "-1", "2", "0"},
      {"--battle", "1", "x", "0"},
      {"--battle", "1", "2", "0", "--program"},
      {"--program", "--seed"},
      {"--program", "--seed", "-3"},
      {"--program", "--max-frames", "0"},
      {"--program", "--every", "3"},
      {"--program", "--colour"},
      {"--player", "walk-punch", "--battle", "1", "2", "0"},
      {"--player", "walk-punch", "--battle", "1", "2", "3"},
      {"--player", "walk-punch", "--training", "1", "2"},
      {"--player", "dance", "--battle", "1", "2", "1"},
      {"--host", "7000", "--battle", "1", "2", "0"},
      {"--host", "0", "--battle", "1", "2"},
      {"--host", "7000", "--training", "1", "2"},
      {"--join", "127.0.0.1:0"},
      {"--join", "127.0.0.1", "--battle", "1", "2", "0"},
      {"--join", "127.0.0.1", "--net-sim", "150"},
      {"--join", "127.0.0.1", "--net-sim", "150,101"},
      {"--join", "127.0.0.1", "--net-sim", "150,5,2000"},
      {"--join", "127.0.0.1", "--net-sim", "150,5,2000,x"},
      {"--join", "127.0.0.1", "--delay", "7"},
      {"--delay", "1", "--battle", "1", "2", "0"},
      {"--watch"},
      {"--watch", "127.0.0.1:0"},
      {"--lobby", "127.0.0.1", "--watch", "0"},
      {"--lobby", "127.0.0.1", "--watch", "x"},
      {"--lobby", "127.0.0.1", "--watch", "--quick"},
      {"--watch", "127.0.0.1", "--battle", "1", "2", "0"},
      {"--watch", "127.0.0.1", "--host", "7000"},
      {"--host", "x", "--battle", "1", "2"},
  };
  for (const auto& args : bad) {
    sim::Options o;
    // A new string for each row, so a message found below was written by this parse and not left
    // by the row before.
    std::string error;
    EXPECT_FALSE(sim::ParseArguments(args, o, error)) << args.size();
    EXPECT_FALSE(error.empty());
  }
  // Asking for help is no mistake, wherever it stands.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"-h"}, {"--battle", "1", "2", "0", "--help"}}) {
    sim::Options o;
    std::string error;
    EXPECT_TRUE(sim::ParseArguments(args, o, error)) << args.size();
    EXPECT_TRUE(o.help);
    EXPECT_TRUE(error.empty()) << error;
  }
}

TEST(SimKeyScript, ReadsKeysJoysticksAndComments) {
  std::vector<sim::ScriptEvent> ev;
  std::string error;
  ASSERT_TRUE(sim::ParseKeyScript("# a comment\n\n@12 ESCAPE down\n250 return up  # late\n"
                                  "@3 NUMPAD1 down\n@4 0x2d up\n@7 JOY2 0 65535 0x3\n",
                                  ev, error))
      << error;
  // Seven lines give five events: the comment and the blank line give none, and the "# late" after
  // an event is dropped. Events stay in the order of the script, not of time, so @12 comes before
  // @3.
  ASSERT_EQ(ev.size(), 5u);
  // The @ makes the number a frame; the bare 250 of the next event is not one.
  EXPECT_TRUE(ev[0].byFrame);
  EXPECT_EQ(ev[0].when, 12u);
  // Key names become PC keyboard scan codes: ESCAPE is 0x01, and "return" in small letters is
  // still 0x1C. A hexadecimal number, as in the fourth event, is taken as the code itself.
  EXPECT_EQ(ev[0].code, 0x01);
  EXPECT_TRUE(ev[0].down);
  EXPECT_FALSE(ev[1].byFrame);
  EXPECT_EQ(ev[1].when, 250u);
  EXPECT_EQ(ev[1].code, 0x1C);
  EXPECT_FALSE(ev[1].down);
  EXPECT_EQ(ev[2].code, 0x4F);
  EXPECT_EQ(ev[3].code, 0x2D);
  EXPECT_TRUE(ev[4].joystick);
  // Joysticks are numbered from 1 in the script and from 0 in the event, so JOY2 is 1. The three
  // numbers after it are x, y and the buttons, and 65535 is still a valid axis value.
  EXPECT_EQ(ev[4].joystickId, 1u);
  EXPECT_EQ(ev[4].reading.y, 65535u);
  EXPECT_EQ(ev[4].reading.buttons, 3u);
}

TEST(SimKeyScript, NamesTheBadLine) {
  // In turn: an unknown key, a word other than down or up, a frame that is no number, a code too
  // big for a byte, a third joystick, a joystick line without the @, an axis above 65535, and a
  // line that ends too soon.
  const char* bad[] = {"@1 NOSUCHKEY down", "@1 E pressed", "@x E down", "@1 0x100 down",
                       "@1 JOY3 0 0 0",     "5 JOY1 0 0 0", "@1 JOY1 0 70000 0", "@1"};
  for (const char* line : bad) {
    std::vector<sim::ScriptEvent> ev;
    std::string error;
    EXPECT_FALSE(sim::ParseKeyScript(std::string("@0 E down\n# fine\n") + line + "\n", ev, error))
        << line;
    // Searching backwards from position 0 can match only at the very start, so this checks the
    // prefix. The bad line is the third because the comment above it counts as a line too.
    EXPECT_EQ(error.rfind("line 3: ", 0), 0u) << line << " -> " << error;
  }
}

// The same arguments give the same trace byte for byte; a different seed another fight.
TEST_F(SimRunTest, ComputerBattleIsDeterministic) {
  sim::Outcome a = run({"--seed", "11", "--trace", "a.jsonl", "--battle", "2", "5", "0"});
  sim::Outcome b = run({"--seed", "11", "--trace", "b.jsonl", "--battle", "2", "5", "0"});
  sim::Outcome c = run({"--seed", "12", "--trace", "c.jsonl", "--battle", "2", "5", "0"});
  EXPECT_FALSE(a.stopped);
  EXPECT_TRUE(a.status == 1 || a.status == 2) << a.status;
  EXPECT_EQ(a.status, a.result);
  EXPECT_EQ(b.frames, a.frames);
  EXPECT_FALSE(c.stopped);
  std::vector<std::string> la = lines(readAll("a.jsonl")), lb = lines(readAll("b.jsonl"));
  // Comparing line by line names the first frame that differs instead of printing two whole
  // traces. The loop ends with the shorter trace, so the sizes are compared separately after it.
  for (size_t i = 0; i < la.size() && i < lb.size(); ++i)
    ASSERT_EQ(la[i], lb[i]) << "first difference at line " << i + 1;
  EXPECT_EQ(la.size(), lb.size());
  EXPECT_NE(readAll("a.jsonl"), readAll("c.jsonl"));
  std::vector<std::string> trace = lines(readAll("a.jsonl"));
  // One line per frame, with frames counted from 1: frame n is on line n - 1 of the vector, and
  // the last line's number equals the count.
  ASSERT_EQ(int32_t(trace.size()), a.frames);
  EXPECT_EQ(field(trace.back(), "frame"), a.frames);
  EXPECT_NE(trace.back().find("\"phase\":\"wins\""), std::string::npos);
  EXPECT_NE(trace[0].find("\"screen\":\"battle\""), std::string::npos);
  // Every fight frame carries the state's checksum, and the state moves on.
  EXPECT_NE(trace[0].find("\"crc\":"), std::string::npos);
  EXPECT_NE(field(trace[100], "crc"), field(trace[101], "crc"));
}

// Battles of the soak that once went wrong: each must end by a knock-out with nothing logged.
TEST_F(SimRunTest, SoakBattlesThatOnceWentWrongEndCleanly) {
  struct Case {
    const char* first;
    const char* second;
    const char* seed;
    // Shown when the case fails. The seed and the two fighters bring back the same battle, since a
    // run depends on nothing else here.
    const char* was;
  } cases[] = {
      {"4", "3", "139948054", "a timed form ended after a hit took the form: form -1"},
      {"0", "0", "966873446", "both computer fighters held charged attacks for ever"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.was);
    // The frame limit turns a battle that would never end into a stopped run, which the check
    // below reports, instead of a test that hangs.
    sim::Outcome o = run({"--seed", c.seed, "--max-frames", "21000", "--battle", c.first, c.second,
                          "0"});
    EXPECT_FALSE(o.stopped);
    EXPECT_TRUE(o.status == 1 || o.status == 2) << o.status;
    EXPECT_TRUE(testenv::logLines().empty()) << testenv::logText();
  }
}

// Player one holds Right from the first frame: nothing moves it before the fight, then it walks.
TEST_F(SimRunTest, KeyScriptDrivesThePlayerAndMaxFramesStops) {
  testenv::writeFile("walk.txt", "@0 D down\n");
  sim::Outcome o = run({"--keys", "walk.txt", "--max-frames", "300", "--trace", "t.jsonl",
                        "--frames", "shots", "--every", "100", "--battle", "2", "5", "1"});
  EXPECT_TRUE(o.stopped);
  EXPECT_EQ(o.status, sim::kStatusStopped);
  EXPECT_EQ(o.frames, 300);
  std::vector<std::string> trace = lines(readAll("t.jsonl"));
  // -1 means that no fight frame has been seen yet; the assertion after the loop fails if there
  // was none.
  int64_t firstFightX = -1, lastX = -1;
  for (const std::string& l : trace) {
    if (l.find("\"phase\":\"fight\"") == std::string::npos) continue;
    // The search starts at "w1", player one's object, so that the x read is not one from elsewhere
    // in the line.
    int64_t x = field(l, "x", l.find("\"w1\""));
    if (firstFightX < 0) firstFightX = x;
    lastX = x;
  }
  ASSERT_GE(firstFightX, 0);
  EXPECT_GT(lastX, firstFightX + 30);
  for (int n : {100, 200, 300}) {
    char name[40];
    std::snprintf(name, sizeof name, "shots/frame%06d.bmp", n);
    std::string bmp = readAll(name);
    // A 54-byte BMP header and 200 rows of 320 pixels at 3 bytes each: 192054 bytes. A row's 960
    // bytes divide by 4, so no padding is added.
    ASSERT_EQ(bmp.size(), 54u + 320u * 3u * 200u) << name;
    EXPECT_EQ(bmp.substr(0, 2), "BM");
  }
}

// Each scripted player does what it is named for with player one's keys: walks in and punches,
// blocks a blow in a crouching guard and then punches back, or jumps in and kicks.
TEST_F(SimRunTest, ScriptedPlayersPlayTheirWay) {
  struct Case {
    const char* player;
    std::vector<int64_t> rows;  // rows it must reach, in this order
    const char* what;
  } cases[] = {
      {"walk-punch", {15}, "a punch"},
      {"guard-punch", {33, 15}, "a blocked blow in a crouching guard, then a punch"},
      {"jump-kick", {24}, "a jump kick"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.player);
    run({"--player", c.player, "--seed", "3", "--max-frames", "1500", "--trace", "t.jsonl",
         "--battle", "2", "4", "1"});
    // The index of the row waited for next. For {33, 15} a 15 seen before the 33 does not count,
    // which is what proves that the punch came after the guard.
    size_t reached = 0;
    bool walkedIn = false;
    int64_t firstX = -1;
    for (const std::string& l : lines(readAll("t.jsonl"))) {
      if (l.find("\"phase\":\"fight\"") == std::string::npos) continue;
      const size_t w1 = l.find("\"w1\"");
      const int64_t x = field(l, "x", w1);
      if (firstX < 0) firstX = x;
      // Once true it stays true, so being knocked back later does not undo the walk.
      walkedIn = walkedIn || x > firstX + 20;
      if (reached < c.rows.size() &&
          (field(l, "anim", w1) == c.rows[reached] || field(l, "air_anim", w1) == c.rows[reached]))
        ++reached;
    }
    EXPECT_TRUE(walkedIn);
    EXPECT_EQ(reached, c.rows.size()) << c.what;
    EXPECT_TRUE(testenv::logLines().empty()) << testenv::logText();
  }
}

TEST_F(SimRunTest, UnreadableOrBadScriptIsAnArgumentError) {
  testenv::writeFile("bad.txt", "@0 D down\n@5 D sideways\n");
  for (const char* keys : {"missing.txt", "bad.txt"}) {
    sim::Options o;
    std::string error;
    // Parsing succeeds because the script is not read until the run starts; the error must come
    // from Run.
    ASSERT_TRUE(sim::ParseArguments({"--keys", keys, "--battle", "0", "1", "0"}, o, error));
    sim::Outcome outcome;
    EXPECT_FALSE(sim::Run(o, outcome, error)) << keys;
    EXPECT_NE(error.find(keys), std::string::npos) << error;
  }
  sim::Options o;
  std::string error;
  ASSERT_TRUE(sim::ParseArguments({"--keys", "bad.txt", "--battle", "0", "1", "0"}, o, error));
  sim::Outcome outcome;
  sim::Run(o, outcome, error);
  EXPECT_NE(error.find("line 2"), std::string::npos) << error;
  // These runs call sim::Run directly and not through the fixture's run(), so the test's own
  // backend has to be put back by hand.
  platform::installBackend(&backend);
}

// A replay draws what its battle drew, pixel for pixel, the phase texts included ("GET READY",
// "FIGHT", the winner's name and "WINS"): both are the one fight, drawn from its state.
TEST_F(SimRunTest, AReplaysFramesAreItsBattlesFrames) {
  sim::Outcome battle =
      run({"--seed", "3", "--player", "walk-punch", "--record", "b.vrp", "--frames", "battle",
           "--every", "20", "--trace", "b.jsonl", "--battle", "2", "5", "1"});
  ASSERT_TRUE(battle.status == 1 || battle.status == 2) << battle.status;
  // The same --every as the battle's, so both folders hold pictures with the same names, ready to
  // be paired by frame number.
  sim::Outcome replay = run({"--replay", "b.vrp", "--frames", "replay", "--every", "20"});
  // A finished battle's status is 1 or 2, but a replay that agrees with its checksums ends with 0.
  ASSERT_EQ(replay.status, 0) << replay.summary;
  EXPECT_EQ(replay.frames, battle.frames);
  // The frames compared cover every phase with a text.
  const std::vector<std::string> trace = lines(readAll("b.jsonl"));
  std::set<std::string> phases;
  int32_t compared = 0;
  for (int32_t n = 20; n <= battle.frames; n += 20) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame%06d.bmp", n);
    const std::string shown = readAll(std::string("battle") + name);
    // Two empty texts would compare as equal, so a picture that could not be read has to fail here
    // first.
    ASSERT_FALSE(shown.empty()) << name;
    ASSERT_EQ(shown, readAll(std::string("replay") + name)) << "frame " << n;
    const std::string& line = trace[size_t(n - 1)];
    // 9 is the length of "phase":" with its quotes and colon, so `at` is the first letter of the
    // phase's name, which runs up to the next quote.
    const size_t at = line.find("\"phase\":\"") + 9;
    phases.insert(line.substr(at, line.find('"', at) - at));
    ++compared;
  }
  // At one picture every 20 frames, this asks for a battle of at least 51 * 20 = 1020 frames.
  EXPECT_GT(compared, 50);
  // The sets must be equal: a phase that the pictures missed fails, and so does one not listed
  // here.
  EXPECT_EQ(phases, (std::set<std::string>{"entrance", "get_ready", "fight", "wins"}));
}

// Left alone, the title screen plays demonstrations one after another; each after the first
// starts with the computer's choices the last one ended with, and every one's replay plays back
// to its checksums. They go to a folder of their own: a full replays folder of fights keeps
// every fight.
TEST_F(SimRunTest, DemonstrationsCarryTheComputersChoicesAndReplay) {
  std::filesystem::remove_all("replays");  // this test's own, never the kit's
  std::filesystem::create_directory("replays");
  std::vector<std::string> fights;
  // Fills the folder with exactly as many fights as the default settings keep, so one more replay
  // counted among them would push an old one out.
  for (int i = 1; i <= ReplaySettings{}.keep; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "replays/%06d-20261216-010912-0-4.vrp", i);
    fights.push_back(name);
    Replay fight;
    // One human marks this as a player's fight; a single frame with a single checksum is enough
    // for the file.
    fight.header.humans = 1;
    fight.Add(FrameInput{});
    fight.checks = {{1, 0}};
    testenv::writeBinary(name, EncodeReplay(fight));
  }
  // No keys are given, so the program stays idle until the frame limit ends it; 17000 frames leave
  // time for the two or more demonstrations required below.
  sim::Outcome idle = run({"--seed", "1", "--max-frames", "17000", "--program"});
  EXPECT_TRUE(idle.stopped);
  for (const std::string& fight : fights) EXPECT_TRUE(std::filesystem::exists(fight)) << fight;
  std::vector<std::string> replays;
  for (const auto& e : std::filesystem::directory_iterator("replays/demonstrations"))
    if (e.path().extension() == ".vrp") replays.push_back(e.path().string());
  // In the order they were written: by the number each name begins with.
  std::sort(replays.begin(), replays.end(), [](const std::string& a, const std::string& b) {
    return ReplayNameOrder(std::filesystem::path(a).filename().string()) <
           ReplayNameOrder(std::filesystem::path(b).filename().string());
  });
  ASSERT_GE(replays.size(), 2u);
  for (size_t i = 0; i < replays.size(); ++i) {
    SCOPED_TRACE(replays[i]);
    const std::string bytes = readAll(replays[i]);
    Replay replay;
    std::string error;
    ASSERT_TRUE(DecodeReplay(std::vector<uint8_t>(bytes.begin(), bytes.end()), replay, error))
        << error;
    const bool fresh = replay.header.computer[0] == ComputerChoices{} &&
                       replay.header.computer[1] == ComputerChoices{};
    // This works both ways: the first must start with default choices for both fighters, and a
    // later one must not.
    EXPECT_EQ(fresh, i == 0) << "only the first demonstration starts from nothing";
    sim::Outcome again = run({"--replay", replays[i]});
    EXPECT_EQ(again.status, 0) << again.summary;
  }
}
