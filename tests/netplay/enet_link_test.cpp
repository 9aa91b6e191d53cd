// The network link on this machine (127.0.0.1): a host and the opponent it accepted exchange
// messages; a third program is refused; a goodbye is seen as a disconnection. Every wait is
// bounded.
#include "netplay/enet_link.h"

#include <gtest/gtest.h>
#include <unistd.h>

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

}  // namespace

TEST(EnetLink, OnePeerTalksAndAStrangerIsRefused) {
  EnetLink host, joiner, stranger;
  std::string error;
  uint16_t port = 0;
  for (int tries = 0; tries < 20 && port == 0; ++tries) {
    const uint16_t p = uint16_t(20000 + (getpid() * 7 + tries * 131) % 40000);
    if (host.Host(p, error)) port = p;
  }
  ASSERT_NE(port, 0) << error;
  ASSERT_TRUE(joiner.Join("127.0.0.1", port, error)) << error;
  Message m;
  for (int i = 0; i < 200 && !(host.connected() && joiner.connected()); ++i) {
    uint32_t from = 0;
    if (host.Service(5, m, from) == EnetLink::Event::Connected) host.Accept(from);
    joiner.Service(5, m);
  }
  ASSERT_TRUE(host.connected() && joiner.connected());
  EXPECT_EQ(host.peerAddress().rfind("127.0.0.1:", 0), 0u) << host.peerAddress();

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
  ASSERT_TRUE(stranger.Join("127.0.0.1", port, error)) << error;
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

TEST(EnetLink, AddressesAndPorts) {
  std::string host;
  uint16_t port = 0;
  EXPECT_TRUE(ParseAddress("10.0.0.2", host, port));
  EXPECT_EQ(host, "10.0.0.2");
  EXPECT_EQ(port, kDefaultPort);
  EXPECT_TRUE(ParseAddress("example.org:9000", host, port));
  EXPECT_EQ(host, "example.org");
  EXPECT_EQ(port, 9000);
  for (const char* bad : {"", ":80", "a:", "a:0", "a:65536", "a:80x", "a:-1", "a:123456"})
    EXPECT_FALSE(ParseAddress(bad, host, port)) << bad;
}
