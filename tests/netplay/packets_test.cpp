// Online messages: each kind survives the trip, and anything not exactly one well-formed
// message is dropped.
#include "netplay/packets.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "netplay/rollback.h"

namespace {

// Builds one well-formed message of each kind tested here. The other tests pick them by place,
// such as 3 for the Pick, 4 for the Inputs and 12 for the WatchStart, so a new kind goes at the
// end of the returned list, or those indexes must change with it.
std::vector<Message> samples() {
  Message hello;
  hello.kind = MessageKind::Hello;
  hello.fingerprint = 0x0123456789ABCDEFull;
  // The two ends of the nonce hold different nonzero values, so a shifted or shortened copy shows
  // up in the bytes.
  hello.nonce = {42, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255};
  hello.keyed = true;
  hello.delay = 3;
  Message welcome;
  welcome.kind = MessageKind::Welcome;
  welcome.refused = RefuseReason::Content;
  welcome.keyRequired = true;
  welcome.seed = 0xDEADBEEF;
  welcome.date = 1765843200;
  welcome.delay = kMaxInputDelay;
  Message proof;
  proof.kind = MessageKind::Proof;
  for (size_t i = 0; i < proof.proof.size(); ++i) proof.proof[i] = uint8_t(i * 7 + 1);
  Message pick;
  pick.kind = MessageKind::Pick;
  pick.character = 8;
  pick.round = 3;
  pick.other = 0;
  Message inputs;
  inputs.kind = MessageKind::Inputs;
  inputs.firstFrame = 1000;
  inputs.ack = 995;
  // A negative lead checks that the sign survives the trip.
  inputs.advantage = -7;
  // Fills the packet to its limit, so the round trip covers the most inputs allowed and one more
  // input is already too many. The remainders keep the small fields in range: 0 to 8 and 0 to 63.
  for (int i = 0; i < kMaxInputsInPacket; ++i)
    inputs.inputs.push_back({uint16_t(i * 40), uint8_t(i % 9), uint8_t(i % 64)});
  Message check;
  check.kind = MessageKind::Check;
  check.frame = 600;
  check.crc = 0x12345678;
  Message bye;
  bye.kind = MessageKind::Bye;
  bye.bye = ByeReason::Desync;
  bye.frame = 600;
  Message manifest;
  manifest.kind = MessageKind::Manifest;
  // The run must lie inside the total: files 40 and 41 of 90 do. The two paths are in ascending
  // order, which the decoder requires.
  manifest.total = 90;
  manifest.first = 40;
  manifest.files = {{"chars/a/a.ani", 1}, {"effects/effects.mov", 0xFFFFFFFFFFFFFFFFull}};
  Message difference;
  difference.kind = MessageKind::Difference;
  difference.difference = DifferenceKind::JoinerLacks;
  // These three numbers depend on each other: the index is below the count named, and the count
  // named is no more than the count differing (7 < 8 <= 30).
  difference.index = 7;
  difference.named = 8;
  difference.differing = 30;
  difference.path = "effects/effects.mov";
  Message ping;
  ping.kind = MessageKind::Ping;
  ping.frame = 4;
  Message pong = ping;
  pong.kind = MessageKind::Pong;
  Message watch;
  watch.kind = MessageKind::Watch;
  watch.fingerprint = 77;
  Message start;
  start.kind = MessageKind::WatchStart;
  start.fingerprint = 0xFEDCBA9876543210ull;
  start.round = 2;
  start.character = 8;
  start.other = 3;
  start.random = SeededRandom(12345);
  // 30 is the last place accepted here; the range test puts 31 in the other index and expects a
  // drop.
  start.random.front = 30;
  start.date = 1765843200;
  start.computer[0].move = 2;
  start.computer[1].last_facing = 1;
  Message frames;
  frames.kind = MessageKind::WatchInputs;
  frames.firstFrame = 3000;
  // Also a full packet. The second side counts down from 1023, the largest value ten bindings can
  // make, with its other two fields at 8 and 63.
  for (size_t i = 0; i < kMaxWatchFrames; ++i)
    frames.frames.push_back({{{uint16_t(i * 20), uint8_t(i % 9), uint8_t(i % 64)},
                              {uint16_t(1023 - i), 8, 63}}});
  Message end;
  end.kind = MessageKind::WatchEnd;
  end.frame = 3266;
  return {hello,      welcome, proof, pick,  inputs, check,  bye,
          manifest,   difference, ping, pong, watch,  start, frames, end};
}

}  // namespace

// Encodes each sample, decodes it and encodes the result again, then tries every shorter length
// and one extra byte.
TEST(Packets, EveryKindRoundTripsAndEveryCutIsDropped) {
  for (const Message& m : samples()) {
    SCOPED_TRACE(int(m.kind));
    const std::vector<uint8_t> bytes = EncodeMessage(m);
    ASSERT_LE(bytes.size(), kMaxPacketBytes);
    Message back;
    ASSERT_TRUE(DecodeMessage(bytes.data(), bytes.size(), back));
    // Comparing the second encoding with the first shows that decoding kept everything the encoder
    // wrote, without comparing messages field by field.
    EXPECT_EQ(EncodeMessage(back), bytes);
    // Starts at length 0 and stops one byte short of the whole, so no prefix of a message may pass
    // for a message.
    for (size_t n = 0; n < bytes.size(); ++n)
      EXPECT_FALSE(DecodeMessage(bytes.data(), n, back)) << n;
    std::vector<uint8_t> longer = bytes;
    // The decoder must use up the whole packet: even a single zero byte left over makes it
    // invalid.
    longer.push_back(0);
    EXPECT_FALSE(DecodeMessage(longer.data(), longer.size(), back));
  }
}

// Each case starts from a sample that decodes and spoils it, either in the message before encoding
// or in the encoded bytes. The bytes are edited where a field is an enum or a flag. All the cases
// are then decoded in one loop at the end.
TEST(Packets, FieldsOutOfRangeAreDropped) {
  auto encoded = [](Message m) { return EncodeMessage(m); };
  std::vector<Message> all = samples();
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"unknown kind", {99}});
  {
    std::vector<uint8_t> b = encoded(all[3]);
    // Byte 0 is the kind, byte 1 the sender's pick and byte 3 the opponent's. The sample's 8 is
    // accepted, so 9 is the first value past the roster.
    b[1] = 9;  // no character 9
    cases.push_back({"pick past the roster", b});
    b = encoded(all[3]);
    b[3] = 9;
    cases.push_back({"opponent's pick past the roster", b});
  }
  {
    Message m = all[4];
    m.inputs[3].joy_direction = 9;
    cases.push_back({"joystick direction 9", encoded(m)});
    m = all[4];
    m.inputs[0].keys = 1u << 10;
    cases.push_back({"an eleventh binding", encoded(m)});
    m = all[4];
    m.inputs.push_back(IdleInput());
    cases.push_back({"more inputs than a packet holds", encoded(m)});
    m = all[4];
    m.inputs.clear();
    cases.push_back({"no inputs", encoded(m)});
    m = all[4];
    // Only 16 frame numbers are left from here before 32 bits wrap, so a full packet's later
    // frames would come round to 0.
    m.firstFrame = 0xFFFFFFF0u;
    cases.push_back({"frames past the end of time", encoded(m)});
    m = all[4];
    m.advantage = kMaxFrameAdvantage + 1;
    cases.push_back({"a lead longer than any", encoded(m)});
    m.advantage = -kMaxFrameAdvantage - 1;
    cases.push_back({"a lag longer than any", encoded(m)});
  }
  {
    std::vector<uint8_t> b = encoded(all[1]);
    b[3] = 7;  // refusal reason
    cases.push_back({"unknown refusal", b});
    b = encoded(all[0]);
    // Counted from the end because the Hello closes with this flag and then the delay byte. A flag
    // may only be 0 or 1.
    b[b.size() - 2] = 2;  // whether the joiner has a word
    cases.push_back({"a word neither given nor not", b});
    b = encoded(all[0]);
    b.back() = kMaxInputDelay + 1;
    cases.push_back({"a joiner's delay longer than any", b});
    b = encoded(all[1]);
    b.back() = kMaxInputDelay + 1;
    cases.push_back({"a match's delay longer than any", b});
    b = encoded(all[6]);
    b[1] = 3;
    cases.push_back({"unknown goodbye", b});
  }
  {
    Message m = all[7];
    // The run has two files, so it would end at 89 + 2 = 91, past the total of 90.
    m.first = 89;
    cases.push_back({"files past the list's total", encoded(m)});
    m = all[7];
    m.total = uint16_t(kMaxManifestFiles + 1);
    m.first = 0;
    cases.push_back({"a list longer than a handshake compares", encoded(m)});
    m = all[7];
    std::swap(m.files[0], m.files[1]);
    cases.push_back({"files out of order", encoded(m)});
    m = all[7];
    // The changed path still sorts before the second one, so the order holds and the line end
    // alone must cause the drop.
    m.files[0].path = "chars/a\n";
    cases.push_back({"a path with a line end", encoded(m)});
    m = all[7];
    m.files[0].path.clear();
    cases.push_back({"an empty path", encoded(m)});
    m = all[7];
    // An empty run is valid only when the total is 0, as for an empty list; here the total is
    // still 90.
    m.files.clear();
    cases.push_back({"an empty run of a list that has files", encoded(m)});
    m = all[8];
    m.named = kMaxNamedDifferences + 1;
    cases.push_back({"more differences named than a refusal names", encoded(m)});
    m = all[8];
    // Indexes count from 0, so with 8 named the last valid one is 7.
    m.index = 8;
    cases.push_back({"a difference past those named", encoded(m)});
    m = all[8];
    m.differing = 3;
    cases.push_back({"fewer differing than named", encoded(m)});
    std::vector<uint8_t> b = encoded(all[8]);
    b[1] = 3;
    cases.push_back({"unknown difference", b});
  }
  {
    // What a spectator starts a fight from and steps it on is checked before it is used.
    Message m = all[12];
    m.character = 9;
    cases.push_back({"a watched fighter past the roster", encoded(m)});
    m = all[12];
    m.other = 200;
    cases.push_back({"a watched opponent past the roster", encoded(m)});
    m = all[12];
    m.humans = 4;
    cases.push_back({"a humans code past 3", encoded(m)});
    m = all[12];
    m.random.rear = 31;
    cases.push_back({"a generator's entry past its table", encoded(m)});
    m = all[12];
    m.computer[1].guard = 9;
    cases.push_back({"a computer's choice it never makes", encoded(m)});
    m = all[13];
    m.frames.push_back({});
    cases.push_back({"more watched frames than a packet holds", encoded(m)});
    m.frames.clear();
    cases.push_back({"no watched frames", encoded(m)});
    m = all[13];
    m.frames[5].sides[1].joy_direction = 9;
    cases.push_back({"a watched joystick direction 9", encoded(m)});
    m = all[13];
    // The first frame is still within the limit; the run's end is what passes it, so the decoder
    // has to check the last frame too.
    m.firstFrame = kMaxWatchedFrame - 10;
    cases.push_back({"watched frames past a battle's most", encoded(m)});
    m = all[14];
    m.frame = kMaxWatchedFrame + 1;
    cases.push_back({"a watched battle longer than any", encoded(m)});
  }
  for (const Case& c : cases) {
    Message m;
    EXPECT_FALSE(DecodeMessage(c.bytes.data(), c.bytes.size(), m)) << c.what;
  }
  std::vector<uint8_t> huge(kMaxPacketBytes + 1, 5);
  Message m;
  EXPECT_FALSE(DecodeMessage(huge.data(), huge.size(), m));
  // A null pointer with no length must be refused on the length, before any byte is read.
  EXPECT_FALSE(DecodeMessage(nullptr, 0, m));
}

// A content list goes out in runs that each fit a packet and decode back to the list, with the
// paths a packet cannot carry left out; no list is one empty run.
TEST(Packets, ManifestsGoInRunsThatFit) {
  ContentManifest list;
  for (int i = 0; i < 300; ++i) {
    char path[64];
    // The padded numbers make text order match counting order, so the list is sorted as the
    // decoder demands. Each path is 50 characters, which fits the buffer.
    std::snprintf(path, sizeof path, "chars/fighter%03d/a-longer-name-for-a-sound-%03d.wav", i, i);
    list.push_back({path, uint64_t(i) * 0x9E3779B97F4A7C15ull});
  }
  // Too long by the seven characters of its folder. It sorts last, so leaving it out does not
  // disturb the order of the rest.
  list.push_back({"stages/" + std::string(kMaxPathInPacket, 'x'), 1});
  const std::vector<Message> runs = ManifestMessages(list);
  ASSERT_GT(runs.size(), 300u / kMaxFilesInPacket);
  ContentManifest back;
  for (const Message& run : runs) {
    const std::vector<uint8_t> bytes = EncodeMessage(run);
    ASSERT_LE(bytes.size(), kMaxPacketBytes);
    Message m;
    ASSERT_TRUE(DecodeMessage(bytes.data(), bytes.size(), m));
    // The total counts only the files that are sent: 300, not the 301 in the list.
    EXPECT_EQ(m.total, 300);
    // Each run begins where the files gathered so far end, so the runs leave no gap and repeat
    // nothing.
    EXPECT_EQ(m.first, back.size());
    back.insert(back.end(), m.files.begin(), m.files.end());
  }
  list.pop_back();
  EXPECT_EQ(back, list);
  const std::vector<Message> none = ManifestMessages({});
  ASSERT_EQ(none.size(), 1u);
  const std::vector<uint8_t> bytes = EncodeMessage(none[0]);
  Message m;
  ASSERT_TRUE(DecodeMessage(bytes.data(), bytes.size(), m));
  EXPECT_EQ(m.total, 0);
  EXPECT_TRUE(m.files.empty());
}

// A Hello of another protocol version is read as far as its version, so that the host can say
// why it refuses it; the current version's must be whole.
TEST(Packets, AHelloOfAnotherVersionIsReadAsFarAsItsVersion) {
  const std::vector<uint8_t> older = {uint8_t(MessageKind::Hello), 3, 0, 1, 2, 3, 4, 5, 6, 7, 8,
                                      9, 8, 7, 6, 5, 4, 3, 2};  // version 3's 19 bytes
  Message m;
  // The ordinary decoder refuses this Hello; only the second one reads its kind and version, and
  // the test looks at no other field.
  EXPECT_FALSE(DecodeMessage(older.data(), older.size(), m));
  ASSERT_TRUE(DecodeOtherVersionHello(older.data(), older.size(), m));
  EXPECT_EQ(m.kind, MessageKind::Hello);
  EXPECT_EQ(m.version, 3);
  const std::vector<uint8_t> current = EncodeMessage(samples()[0]);
  // A current Hello is left to the ordinary decoder, so no Hello is accepted by both.
  EXPECT_FALSE(DecodeOtherVersionHello(current.data(), current.size(), m));
  const std::vector<uint8_t> cut(current.begin(), current.begin() + 2);
  EXPECT_FALSE(DecodeOtherVersionHello(cut.data(), cut.size(), m));
  const std::vector<uint8_t> pick = EncodeMessage(samples()[3]);
  EXPECT_FALSE(DecodeOtherVersionHello(pick.data(), pick.size(), m));
}
