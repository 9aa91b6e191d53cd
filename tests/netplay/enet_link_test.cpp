// The network link on this machine (127.0.0.1, and ::1 through the IPv6 bridge): a host and the
// opponent it accepted exchange messages; a third program is refused; a goodbye is seen as a
// disconnection; watchers are kept beside the opponent up to their bound. Every wait is bounded.
#include "netplay/enet_link.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "netplay/ipv6_loopback.h"

namespace {

// Services a link until it reports `want` (other events are set aside), at most about a second.
bool waitFor(EnetLink& link, EnetLink::Event want, Message& got, EnetLink* other = nullptr) {
  Message ignored;
  for (int i = 0; i < 200; ++i) {
    if (link.Service(5, got) == want) return true;
    if (other != nullptr) other->Service(0, ignored);
  }
  return false;
}

// Hosts on a free port (tried from a place of the test's own, salt) and joins it at `at`, the
// host accepting the joiner; the port.
uint16_t connectPair(EnetLink& host, EnetLink& joiner, const std::string& at, int salt) {
  std::string error;
  uint16_t port = 0;
  for (int tries = 0; tries < 20 && port == 0; ++tries) {
    const uint16_t p = uint16_t(20000 + (getpid() * 7 + salt * 9001 + tries * 131) % 40000);
    if (host.Host(p, error)) port = p;
  }
  EXPECT_NE(port, 0) << error;
  if (port == 0) return 0;
  EXPECT_TRUE(joiner.Join(at, port, error)) << error;
  Message m;
  for (int i = 0; i < 200 && !(host.connected() && joiner.connected()); ++i) {
    uint32_t from = 0;
    if (host.Service(5, m, from) == EnetLink::Event::Connected) host.Accept(from);
    joiner.Service(5, m);
  }
  return port;
}

}  // namespace

class EnetLinkFamily : public ::testing::TestWithParam<const char*> {};

// The joiner and the stranger join at the loopback address of each family; the host listens on
// both.
TEST_P(EnetLinkFamily, OnePeerTalksAndAStrangerIsRefused) {
  const std::string at = GetParam();
  const bool ipv6 = at == "::1";
  if (ipv6 && !HasIpv6Loopback()) GTEST_SKIP() << "this machine has no IPv6 loopback";
  EnetLink host, joiner, stranger;
  const uint16_t port = connectPair(host, joiner, at, 0);
  ASSERT_TRUE(port != 0 && host.connected() && joiner.connected());
  std::string error;
  Message m;
  EXPECT_EQ(host.peerAddress().rfind(ipv6 ? "[::1]:" : "127.0.0.1:", 0), 0u)
      << host.peerAddress();
  EXPECT_EQ(joiner.peerAddress(), EndpointText(at, port));

  Message hello;
  hello.kind = MessageKind::Hello;
  hello.fingerprint = 77;
  hello.nonce[0] = 5;
  ASSERT_TRUE(joiner.Send(hello, true));
  ASSERT_TRUE(waitFor(host, EnetLink::Event::Received, m, &joiner));
  EXPECT_EQ(m.kind, MessageKind::Hello);
  EXPECT_EQ(m.fingerprint, 77u);

  Message inputs;
  inputs.kind = MessageKind::Inputs;
  inputs.firstFrame = 12;
  inputs.inputs = {IdleInput(), IdleInput()};
  ASSERT_TRUE(host.Send(inputs, false));
  ASSERT_TRUE(waitFor(joiner, EnetLink::Event::Received, m, &host));
  EXPECT_EQ(m.firstFrame, 12u);
  EXPECT_EQ(m.inputs.size(), 2u);

  // A third program connects while the match runs: told the host is busy and let go, and what
  // it sends goes nowhere.
  ASSERT_TRUE(stranger.Join(at, port, error)) << error;
  bool told = false;
  for (int i = 0; i < 200 && !told; ++i) {
    Message said;
    host.Service(5, m);
    told = stranger.Service(0, said) == EnetLink::Event::Received &&
           said.kind == MessageKind::Welcome && said.refused == RefuseReason::Busy;
    joiner.Service(0, m);
  }
  EXPECT_TRUE(told);
  EXPECT_EQ(host.refused(), 1u);
  EXPECT_TRUE(host.connected());
  stranger.Send(hello, true);
  for (int i = 0; i < 100; ++i) {
    ASSERT_NE(host.Service(5, m), EnetLink::Event::Received) << int(m.kind);
    stranger.Service(0, m);
    joiner.Service(0, m);
  }

  host.Close(200);
  EXPECT_TRUE(waitFor(joiner, EnetLink::Event::Disconnected, m));
  EXPECT_FALSE(joiner.connected());
}

INSTANTIATE_TEST_SUITE_P(Loopback, EnetLinkFamily, ::testing::Values("127.0.0.1", "::1"),
                         [](const auto& info) { return info.index == 0 ? "Ipv4" : "Ipv6"; });

TEST(EnetLink, AddressesAndPorts) {
  struct Case {
    const char* text;
    const char* host;
    uint16_t port;
  } cases[] = {
      {"10.0.0.2", "10.0.0.2", kDefaultPort},
      {"example.org:9000", "example.org", 9000},
      {"::1", "::1", kDefaultPort},  // without brackets, all of it is the address
      {"fe80::1:7733", "fe80::1:7733", kDefaultPort},
      {"[::1]", "::1", kDefaultPort},
      {"[::1]:7733", "::1", 7733},
      {"[2001:db8::5]:65535", "2001:db8::5", 65535},
  };
  for (const Case& c : cases) {
    std::string host;
    uint16_t port = 0;
    EXPECT_TRUE(ParseAddress(c.text, host, port)) << c.text;
    EXPECT_EQ(host, c.host) << c.text;
    EXPECT_EQ(port, c.port) << c.text;
  }
  std::string host;
  uint16_t port = 0;
  for (const char* bad : {"", ":80", "a:", "a:0", "a:65536", "a:80x", "a:-1", "a:123456", "[::1",
                          "[]", "[]:80", "[::1]x", "[::1]:", "[::1]:0", "[::1]:80x"})
    EXPECT_FALSE(ParseAddress(bad, host, port)) << bad;
  EXPECT_EQ(EndpointText("::1", 80), "[::1]:80");
  EXPECT_EQ(EndpointText("10.0.0.2", 80), "10.0.0.2:80");
}

// Addresses are found as IPv4 when they have it, as IPv6 otherwise.
TEST(EnetLink, ResolvesEitherFamily) {
  uint32_t ipv4 = 0;
  sockaddr_in6 ipv6{};
  ASSERT_TRUE(Resolve("127.0.0.1", ipv4, ipv6));
  EXPECT_EQ(ipv4, htonl(INADDR_LOOPBACK));
  EXPECT_NE(ipv6.sin6_family, AF_INET6);
  ASSERT_TRUE(Resolve("::1", ipv4, ipv6));
  EXPECT_EQ(ipv6.sin6_family, AF_INET6);
  EXPECT_EQ(std::memcmp(&ipv6.sin6_addr, &in6addr_loopback, sizeof in6addr_loopback), 0);
  EXPECT_FALSE(Resolve("", ipv4, ipv6));
}

// Watchers beside the match's peer, over each family: a connect that says it watches is heard
// out and kept, up to kMaxWatchers; one more, or one of another protocol version, is told why
// and let go; the stream reaches every watcher kept, and a watcher's goodbye lets it go.
TEST_P(EnetLinkFamily, TheHostKeepsABoundedNumberOfWatchers) {
  const std::string at = GetParam();
  if (at == "::1" && !HasIpv6Loopback()) GTEST_SKIP() << "this machine has no IPv6 loopback";
  EnetLink host, joiner;
  const uint16_t port = connectPair(host, joiner, at, 1);
  ASSERT_TRUE(port != 0 && host.connected() && joiner.connected());
  std::string error;
  Message m;

  constexpr size_t kTried = kMaxWatchers + 2;  // the last of another version
  EnetLink watchers[kTried];
  bool said[kTried] = {}, started[kTried] = {};
  RefuseReason refused[kTried] = {};
  for (size_t w = 0; w < kTried; ++w)
    ASSERT_TRUE(watchers[w].Join(at, port, error, kWatchConnectData)) << error;
  size_t kept = 0;
  Message start;
  start.kind = MessageKind::WatchStart;
  start.character = start.other = 0;
  for (int i = 0; i < 400; ++i) {
    host.Service(2, m);
    joiner.Service(0, m);
    for (size_t w = 0; w < kTried; ++w) {
      const EnetLink::Event e = watchers[w].Service(0, m);
      if (e == EnetLink::Event::Connected && !said[w]) {
        Message watch;
        watch.kind = MessageKind::Watch;
        if (w == kTried - 1) watch.version = kProtocolVersion - 1;
        said[w] = watchers[w].Send(watch, true);
      }
      if (e == EnetLink::Event::Received && m.kind == MessageKind::Welcome) refused[w] = m.refused;
      if (e == EnetLink::Event::Received && m.kind == MessageKind::WatchStart) started[w] = true;
    }
    kept += host.TakeNewWatchers().size();
    if (kept == kMaxWatchers && i % 20 == 0) host.SendToWatchers(start);
  }
  EXPECT_EQ(kept, kMaxWatchers);
  EXPECT_EQ(host.watchers(), kMaxWatchers);
  size_t busy = 0, version = 0, streamed = 0;
  for (size_t w = 0; w < kTried; ++w) {
    busy += refused[w] == RefuseReason::Busy;
    version += refused[w] == RefuseReason::Version;
    streamed += started[w];
  }
  EXPECT_EQ(busy, 1u);
  EXPECT_EQ(version, 1u);
  EXPECT_EQ(streamed, kMaxWatchers);
  EXPECT_EQ(host.watcherCounts().refused, 2u);
  EXPECT_TRUE(host.connected());
  // A goodbye: one watcher fewer, and the match's peer still the host's.
  for (size_t w = 0; w < kTried; ++w) {
    if (!started[w]) continue;
    Message bye;
    bye.kind = MessageKind::Bye;
    watchers[w].Send(bye, true);
    break;
  }
  for (int i = 0; i < 100 && host.watchers() == kMaxWatchers; ++i) host.Service(5, m);
  EXPECT_EQ(host.watchers(), kMaxWatchers - 1);
  EXPECT_EQ(host.watcherCounts().ignored, 0u);
  EXPECT_TRUE(host.connected());
}
