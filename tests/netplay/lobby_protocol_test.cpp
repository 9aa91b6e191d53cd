// Lobby messages: each kind survives the trip, and anything not exactly one well-formed message
// is refused; codes as players type them.
#include "netplay/lobby_protocol.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Copies the first kCodeLetters characters without checking length or alphabet, so the text must
// be at least that long. Unlike ParseMatchCode, it neither raises lower case nor skips separators.
MatchCode code(const char* letters) {
  MatchCode c{};
  for (size_t i = 0; i < kCodeLetters; ++i) c[i] = letters[i];
  return c;
}

// 2001:db8::1 at port.
Endpoint ipv6Endpoint(uint16_t port) {
  Endpoint e;
  e.v6 = true;
  e.ip6 = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  e.port = port;
  return e;
}

// Builds valid messages that both the round trip and the refusal test draw on. The refusal test
// spoils bytes at fixed offsets in the first sample of a kind, so changing an address family or
// the order here can move those offsets. Resetting m between kinds keeps one kind's fields from
// leaking into the next.
std::vector<LobbyMessage> samples() {
  std::vector<LobbyMessage> all;
  LobbyMessage m;
  m.kind = LobbyKind::Register;
  m.matchVersion = 5;
  m.fingerprint = 0x0123456789ABCDEFull;
  m.local = {0xC0A80102, 40000};
  all.push_back(m);
  m = {};
  m.kind = LobbyKind::Registered;
  m.seen = {0x7F000001, 1};
  all.push_back(m);
  // m keeps its kind here, so Registered is sampled with an IPv4 and then an IPv6 endpoint.
  m.seen = ipv6Endpoint(7734);
  all.push_back(m);
  for (LobbyKind k : {LobbyKind::HostCode, LobbyKind::QuickMatch, LobbyKind::Bye}) {
    m = {};
    m.kind = k;
    all.push_back(m);
  }
  for (LobbyKind k : {LobbyKind::Code, LobbyKind::JoinCode}) {
    m = {};
    m.kind = k;
    m.code = code("ZYXWVA");
    all.push_back(m);
  }
  m = {};
  m.kind = LobbyKind::Matched;
  m.match = 0xFFFFFFFF;
  m.host = true;
  // An IPv4 endpoint here and an IPv6 one in peerLocal put both encodings, of 7 and 19 bytes, in
  // one packet.
  m.seen = {0x01020304, 65535};
  m.peerLocal = ipv6Endpoint(7733);
  m.token = 77;
  m.punchInMs = kMaxPunchInMs;
  all.push_back(m);
  for (LobbyKind k : {LobbyKind::Direct, LobbyKind::Relay}) {
    m = {};
    m.kind = k;
    m.match = 9;
    all.push_back(m);
  }
  m = {};
  m.kind = LobbyKind::ListMatches;
  // 300 needs two bytes: cut to one it would come back as 44.
  m.first = 300;
  all.push_back(m);
  m = {};
  m.kind = LobbyKind::Matches;
  m.first = 4;
  m.total = 20;
  // A full page. Counting from 1 keeps the ports, which are i itself, off zero; entry 2 has port 2
  // and is relayed.
  for (uint32_t i = 1; i <= kMaxListedMatches; ++i)
    m.matches.push_back({i, {i, uint16_t(i)}, i % 2 == 0, uint16_t(i * 60), 5, i * 1000});
  all.push_back(m);
  m = {};
  m.kind = LobbyKind::Error;
  m.error = LobbyError::NotRegistered;
  all.push_back(m);
  m = {};
  m.kind = LobbyKind::Watch;
  m.match = 77;
  all.push_back(m);
  m = {};
  m.kind = LobbyKind::Watchers;
  m.total = 3;
  // For Watchers, first is the new-watcher flag, not a page's start, so only 0 and 1 make sense.
  m.first = 1;
  all.push_back(m);
  m = {};
  m.kind = LobbyKind::Stream;
  m.payload.assign(kMaxStreamPayload, 0xA5);
  all.push_back(m);
  m = {};
  m.kind = LobbyKind::Opened;
  m.seen = {0xCB00710B, 7733};
  all.push_back(m);
  m = {};
  m.kind = LobbyKind::Path;
  m.path = MatchPath::Punched;
  all.push_back(m);
  return all;
}

// Compares fields the kind does not carry too, so those must come back at their defaults. A field
// added to LobbyMessage needs a line here, or its loss in transit goes unnoticed.
void expectSame(const LobbyMessage& a, const LobbyMessage& b) {
  EXPECT_EQ(a.kind, b.kind);
  EXPECT_EQ(a.version, b.version);
  EXPECT_EQ(a.matchVersion, b.matchVersion);
  EXPECT_EQ(a.fingerprint, b.fingerprint);
  EXPECT_EQ(a.local, b.local);
  EXPECT_EQ(a.seen, b.seen);
  EXPECT_EQ(a.code, b.code);
  EXPECT_EQ(a.match, b.match);
  EXPECT_EQ(a.host, b.host);
  EXPECT_EQ(a.peerLocal, b.peerLocal);
  EXPECT_EQ(a.token, b.token);
  EXPECT_EQ(a.punchInMs, b.punchInMs);
  EXPECT_EQ(a.first, b.first);
  EXPECT_EQ(a.total, b.total);
  EXPECT_EQ(a.matches, b.matches);
  EXPECT_EQ(a.error, b.error);
  EXPECT_EQ(a.payload, b.payload);
  EXPECT_EQ(a.path, b.path);
}

TEST(LobbyProtocolTest, EveryKindSurvivesTheTripAndNoShorterOrLongerPacketDecodes) {
  for (const LobbyMessage& m : samples()) {
    const std::vector<uint8_t> bytes = EncodeLobbyMessage(m);
    ASSERT_LE(bytes.size(), kMaxLobbyPacketBytes);
    LobbyMessage back;
    ASSERT_TRUE(DecodeLobbyMessage(bytes.data(), bytes.size(), back)) << int(m.kind);
    // Compared before the cuts below, which decode into back again.
    expectSame(m, back);
    // Tries each proper prefix, from the empty packet to one byte short.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
      EXPECT_FALSE(DecodeLobbyMessage(bytes.data(), cut, back)) << int(m.kind) << " cut " << cut;
    std::vector<uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(DecodeLobbyMessage(longer.data(), longer.size(), back)) << int(m.kind);
  }
}

TEST(LobbyProtocolTest, FieldsOutOfRangeAreRefused) {
  // Encodes the first sample of the kind. A kind with no sample gives an empty vector, which the
  // size assertion in the loop stops before it is indexed.
  auto encoded = [](LobbyKind kind) {
    for (const LobbyMessage& m : samples())
      if (m.kind == kind) return EncodeLobbyMessage(m);
    return std::vector<uint8_t>{};
  };
  struct Case {
    const char* what;
    LobbyKind kind;
    // Offset in the encoded sample, with the kind at 0. In Matched the match number takes 1 to 4,
    // the host flag 5, seen 6 to 12 (family, four address bytes, port), peerLocal 13 to 31, the
    // token 32 to 35 and the punch time 36 and 37.
    size_t at;
    uint8_t value;
  };
  const Case cases[] = {
      {"a code letter that looks like another", LobbyKind::JoinCode, 3, 'I'},
      {"a code in lower case on the wire", LobbyKind::Code, 1, 'z'},
      {"a code letter of zero", LobbyKind::JoinCode, 6, 0},
      {"a host flag of 2", LobbyKind::Matched, 5, 2},
      {"a match number of zero", LobbyKind::Relay, 1, 0},
      {"a punch time past the most", LobbyKind::Matched, 36, 0xFF},
      {"a peer's port of zero", LobbyKind::Matched, 11, 0},
      {"an address family of 5", LobbyKind::Matched, 6, 5},
      {"an error of zero", LobbyKind::Error, 1, 0},
      {"an error past the last", LobbyKind::Error, 1, kLastLobbyError + 1},
      {"more matches than a page holds", LobbyKind::Matches, 5, kMaxListedMatches + 1},
      {"a page past the total", LobbyKind::Matches, 3, 10},
      {"a listed relayed flag of 2", LobbyKind::Matches, 17, 2},
      {"a new-watcher flag of 2", LobbyKind::Watchers, 3, 2},
      {"a stream's length past its bytes", LobbyKind::Stream, 1, 0xFF},
      {"a stream's length short of its bytes", LobbyKind::Stream, 1, 0},
      {"a way of zero", LobbyKind::Path, 1, 0},
      {"an opened port of zero", LobbyKind::Opened, 6, 0},
      {"a way past the last", LobbyKind::Path, 1, kLastMatchPath + 1},
      {"an unknown kind", LobbyKind::Bye, 0, 99},
      {"a kind of zero", LobbyKind::Bye, 0, 0},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh valid packet, so a refusal comes from the spoiled field alone.
    std::vector<uint8_t> bytes = encoded(c.kind);
    ASSERT_LT(c.at, bytes.size()) << c.what;
    bytes[c.at] = c.value;
    // A field of several bytes is made wholly out of range.
    if (c.kind == LobbyKind::Relay) bytes[2] = bytes[3] = bytes[4] = 0;
    if (c.kind == LobbyKind::Matched && c.at == 36) bytes[37] = 0xFF;
    // The sample's port is 65535, so clearing one byte would still leave a valid, nonzero port.
    if (c.kind == LobbyKind::Matched && c.at == 11) bytes[12] = 0;
    // The total becomes 10, while the page starts at 4 and is full, so its entries run past it.
    if (c.kind == LobbyKind::Matches && c.at == 3) bytes[4] = 0;
    if (c.kind == LobbyKind::Opened) bytes[7] = 0;
    LobbyMessage m;
    EXPECT_FALSE(DecodeLobbyMessage(bytes.data(), bytes.size(), m)) << c.what;
  }
  LobbyMessage m;
  // An IPv6 endpoint of all zeros is none, never sent.
  m.kind = LobbyKind::Registered;
  m.seen = ipv6Endpoint(1);
  std::vector<uint8_t> zeros = EncodeLobbyMessage(m);
  // Kind, family, address and port make 20 bytes. Pinning the size ensures that the fill from 2 up
  // to 18 clears the address alone and leaves the port at 1.
  ASSERT_EQ(zeros.size(), 1u + 1u + 16u + 2u);
  std::fill(zeros.begin() + 2, zeros.begin() + 18, 0);
  EXPECT_FALSE(DecodeLobbyMessage(zeros.data(), zeros.size(), m));
  EXPECT_FALSE(DecodeLobbyMessage(nullptr, 0, m));
  // One byte over the limit, with a known kind in front so that the kind is not what gets it
  // refused.
  const std::vector<uint8_t> huge(kMaxLobbyPacketBytes + 1, uint8_t(LobbyKind::Bye));
  EXPECT_FALSE(DecodeLobbyMessage(huge.data(), huge.size(), m));
}

// Typed codes are read leniently, with case raised and hyphens and spaces skipped, whereas the
// decoder refuses lower case in a packet.
TEST(LobbyProtocolTest, CodesAreReadAsPlayersTypeThem) {
  MatchCode c{};
  ASSERT_TRUE(ParseMatchCode("abc-def", c));
  EXPECT_EQ(CodeText(c), "ABCDEF");
  ASSERT_TRUE(ParseMatchCode(" XYZ WVU ", c));
  EXPECT_EQ(CodeText(c), "XYZWVU");
  // Wrong lengths (0, 5 and 7), characters outside the alphabet (1, I, O, L and a non-ASCII
  // letter), and an underscore, which is not skipped as a hyphen is.
  for (const char* bad :
       {"", "ABCDE", "ABCDEFG", "ABCDE1", "ABCDEI", "ABCDEO", "ABCDEL", "ÀBCDEF", "ABC_DE"})
    EXPECT_FALSE(ParseMatchCode(bad, c)) << bad;
}

}  // namespace
