// The IPv6 bridge between plain sockets on ::1 and a stand-in for the library's socket on
// 127.0.0.1: what it carries each way, and what it drops and counts (datagrams of the wrong size,
// senders it never mapped, joiners past its table).
#include "netplay/udp_bridge.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "netplay/ipv6_loopback.h"

namespace {

// A UDP socket of one family bound on its loopback, closed with the test.
struct Socket {
  int fd = -1;
  uint16_t port = 0;
  explicit Socket(int family) {
    fd = ::socket(family, SOCK_DGRAM, 0);
    sockaddr_storage a{};
    socklen_t length = 0;
    if (family == AF_INET6) {
      auto* six = reinterpret_cast<sockaddr_in6*>(&a);
      six->sin6_family = AF_INET6;
      six->sin6_addr = in6addr_loopback;
      length = sizeof *six;
    } else {
      auto* four = reinterpret_cast<sockaddr_in*>(&a);
      four->sin_family = AF_INET;
      four->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      length = sizeof *four;
    }
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), length);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    port = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&a)->sin6_port
                                    : reinterpret_cast<sockaddr_in*>(&a)->sin_port);
  }
  ~Socket() { ::close(fd); }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  void sendTo6(uint16_t to, const std::vector<uint8_t>& bytes) const {
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    a.sin6_port = htons(to);
    ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
  }
  void sendTo4(uint16_t to, const std::vector<uint8_t>& bytes) const {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(to);
    ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
  }
  // The next datagram within a short wait, and the sender's port; empty for none.
  std::vector<uint8_t> receive(uint16_t* from = nullptr) const {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) return {};
    std::vector<uint8_t> bytes(8192);
    sockaddr_storage a{};
    socklen_t length = sizeof a;
    const ssize_t n =
        ::recvfrom(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), &length);
    bytes.resize(n < 0 ? 0 : size_t(n));
    if (from != nullptr)
      *from = ntohs(a.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&a)->sin6_port
                                            : reinterpret_cast<sockaddr_in*>(&a)->sin_port);
    return bytes;
  }
};

// The library's connection request as it sends it: the peer id none (with the sent time), then
// the connect command.
std::vector<uint8_t> connectRequest() {
  std::vector<uint8_t> d(4 + 48, 0);
  d[0] = 0x8F;
  d[1] = 0xFF;
  d[4] = 0x82;
  d[5] = 0xFF;
  return d;
}

class UdpBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HasIpv6Loopback()) GTEST_SKIP() << "this machine has no IPv6 loopback";
  }
  // A host's bridge on a free port (tried from a spread of ports) for `library`.
  std::unique_ptr<UdpBridge> listening(const Socket& library, uint16_t& port) {
    for (int tries = 0; tries < 20; ++tries) {
      auto bridge = std::make_unique<UdpBridge>();
      port = uint16_t(20000 + (getpid() * 11 + tries * 173) % 40000);
      std::string error;
      if (bridge->Listen(port, library.port, error) == UdpBridge::Opened::Yes) return bridge;
    }
    return nullptr;
  }
  uint64_t now = 1000;
};

}  // namespace

TEST(UdpBridgeRequests, OnlyTheLibrarysConnectionRequestIsOne) {
  const std::vector<uint8_t> request = connectRequest();
  EXPECT_TRUE(IsConnectionRequest(request.data(), request.size()));
  std::vector<uint8_t> noTime(request.begin() + 2, request.end());  // no sent time
  noTime[0] = 0x0F;
  noTime[1] = 0xFF;
  EXPECT_TRUE(IsConnectionRequest(noTime.data(), noTime.size()));
  struct Case {
    size_t at;
    uint8_t value;
    const char* why;
  } cases[] = {
      {0, 0x80, "a peer's own id"},
      {1, 0x00, "a peer's own id"},
      {0, 0xCF, "compressed"},
      {4, 0x86, "another command (send reliable)"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> d = request;
    d[c.at] = c.value;
    EXPECT_FALSE(IsConnectionRequest(d.data(), d.size())) << c.why;
  }
  EXPECT_FALSE(IsConnectionRequest(request.data(), request.size() - 1));  // cut short
  EXPECT_FALSE(IsConnectionRequest(request.data(), 1));
}

// A joiner's request is carried to the library from a loopback port that stands for the
// joiner; the library's answers go back to it. The joiner's later datagrams of any kind are
// carried; a stranger's are not until it asks to connect; a datagram too long or too short is
// dropped, and counted, whoever sends it.
TEST_F(UdpBridgeTest, HostCarriesItsJoinersBothWays) {
  Socket library(AF_INET), joiner(AF_INET6), stranger(AF_INET6);
  uint16_t port = 0;
  std::unique_ptr<UdpBridge> bridge = listening(library, port);
  ASSERT_NE(bridge, nullptr);

  joiner.sendTo6(port, connectRequest());
  bridge->Pump(now);
  uint16_t standIn = 0;
  EXPECT_EQ(library.receive(&standIn), connectRequest());
  EXPECT_EQ(bridge->RemoteOf(standIn), "[::1]:" + std::to_string(joiner.port));
  EXPECT_EQ(bridge->endpoints(), 1u);

  const std::vector<uint8_t> answer = {1, 2, 3, 4};
  library.sendTo4(standIn, answer);
  bridge->Pump(now);
  EXPECT_EQ(joiner.receive(), answer);

  const std::vector<uint8_t> later = {0x00, 0x01, 7};
  joiner.sendTo6(port, later);
  stranger.sendTo6(port, later);
  bridge->Pump(now);
  EXPECT_EQ(library.receive(), later);
  EXPECT_TRUE(library.receive().empty());
  EXPECT_EQ(bridge->dropped(), 1u);

  joiner.sendTo6(port, std::vector<uint8_t>(UdpBridge::kMaxDatagram + 1, 0));
  joiner.sendTo6(port, {9});
  library.sendTo4(standIn, std::vector<uint8_t>(UdpBridge::kMaxDatagram + 1, 0));
  bridge->Pump(now);
  EXPECT_TRUE(library.receive().empty());
  EXPECT_TRUE(joiner.receive().empty());
  EXPECT_EQ(bridge->dropped(), 4u);

  // A largest datagram goes through.
  const std::vector<uint8_t> largest(UdpBridge::kMaxDatagram, 5);
  joiner.sendTo6(port, largest);
  bridge->Pump(now);
  EXPECT_EQ(library.receive(), largest);

  // Forgotten, the joiner is a stranger again.
  bridge->Forget(standIn);
  EXPECT_EQ(bridge->endpoints(), 0u);
  EXPECT_EQ(bridge->RemoteOf(standIn), "");
  joiner.sendTo6(port, later);
  bridge->Pump(now);
  EXPECT_TRUE(library.receive().empty());
}

// The table holds kMaxEndpoints joiners: one more is turned away while they speak, and takes
// the place of the quietest once that one has been silent for kIdleMs.
TEST_F(UdpBridgeTest, TheTableIsBounded) {
  Socket library(AF_INET);
  uint16_t port = 0;
  std::unique_ptr<UdpBridge> bridge = listening(library, port);
  ASSERT_NE(bridge, nullptr);
  std::vector<std::unique_ptr<Socket>> joiners;
  for (size_t i = 0; i <= UdpBridge::kMaxEndpoints; ++i) {
    joiners.push_back(std::make_unique<Socket>(AF_INET6));
    joiners.back()->sendTo6(port, connectRequest());
    bridge->Pump(now + i);
  }
  EXPECT_EQ(bridge->endpoints(), UdpBridge::kMaxEndpoints);
  EXPECT_EQ(bridge->turnedAway(), 1u);
  int carried = 0;
  while (!library.receive().empty()) ++carried;
  EXPECT_EQ(carried, int(UdpBridge::kMaxEndpoints));

  joiners.back()->sendTo6(port, connectRequest());
  bridge->Pump(now + UdpBridge::kIdleMs + 1);  // the first joiner has been silent long enough
  EXPECT_EQ(bridge->endpoints(), UdpBridge::kMaxEndpoints);
  EXPECT_EQ(bridge->turnedAway(), 1u);
  uint16_t standIn = 0;
  EXPECT_EQ(library.receive(&standIn), connectRequest());
  EXPECT_EQ(bridge->RemoteOf(standIn), "[::1]:" + std::to_string(joiners.back()->port));
  joiners.front()->sendTo6(port, {0x00, 0x01, 7});
  bridge->Pump(now + UdpBridge::kIdleMs + 2);
  EXPECT_TRUE(library.receive().empty());
}

// A joiner's bridge carries only its host's datagrams, and maps nobody new.
TEST_F(UdpBridgeTest, JoinerHearsOnlyItsHost) {
  Socket library(AF_INET), host(AF_INET6), stranger(AF_INET6);
  sockaddr_in6 to{};
  to.sin6_family = AF_INET6;
  to.sin6_addr = in6addr_loopback;
  to.sin6_port = htons(host.port);
  UdpBridge bridge;
  uint16_t standIn = 0;
  std::string error;
  ASSERT_TRUE(bridge.Connect(to, library.port, standIn, error)) << error;
  library.sendTo4(standIn, connectRequest());
  bridge.Pump(now);
  uint16_t bridgePort = 0;
  EXPECT_EQ(host.receive(&bridgePort), connectRequest());

  stranger.sendTo6(bridgePort, connectRequest());
  host.sendTo6(bridgePort, {0x00, 0x01, 8});
  bridge.Pump(now);
  EXPECT_EQ(library.receive(), std::vector<uint8_t>({0x00, 0x01, 8}));
  EXPECT_TRUE(library.receive().empty());
  EXPECT_EQ(bridge.dropped(), 1u);
  EXPECT_EQ(bridge.endpoints(), 1u);
}
