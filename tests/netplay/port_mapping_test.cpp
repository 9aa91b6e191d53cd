// Opening the router by NAT-PMP against a router of the test's own on 127.0.0.1 (NAT-PMP's
// port, 5351): what a host makes of the router's answers, good and bad, and the lease renewed
// while it is held and removed at the end. Checking the addresses routers report, and the texts
// the host shows.
#include "netplay/port_mapping.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Request {
  bool mapping = false;  // otherwise the public address
  uint16_t privatePort = 0, publicPort = 0;
  uint32_t lifetime = 0;
};

// What the router answers: its address, then for each mapping request the fields of its answer
// (the private port 0: the one asked for).
struct Answers {
  const char* address = "203.0.113.9";
  uint16_t addressResult = 0;
  uint16_t mappingResult = 0;
  uint16_t privatePort = 0;
  uint16_t publicPort = 7800;
  uint32_t lifetime = 600;
  bool silent = false;
  bool shortFirst = false;   // a datagram too short to be an answer, before each answer
  uint16_t renewedPort = 0;  // the public port from the first renewal on (0: the same)
};

void put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(uint8_t(v >> 8));
  b.push_back(uint8_t(v));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
  put16(b, uint16_t(v >> 16));
  put16(b, uint16_t(v));
}

// A NAT-PMP router on 127.0.0.1:5351 that answers as told and keeps what it was asked.
class FakeRouter {
 public:
  explicit FakeRouter(const Answers& answers) : answers_(answers) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(5351);
    bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (bound_) thread_ = std::thread([this] { serve(); });
  }
  ~FakeRouter() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    ::close(fd_);
  }
  bool bound() const { return bound_; }
  std::vector<Request> requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

 private:
  void serve() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) != 1) continue;
      uint8_t in[64];
      sockaddr_in from{};
      socklen_t length = sizeof from;
      const ssize_t n =
          ::recvfrom(fd_, in, sizeof in, 0, reinterpret_cast<sockaddr*>(&from), &length);
      if (n < 2 || in[0] != 0) continue;
      Request r;
      r.mapping = in[1] == 1 && n == 12;
      if (r.mapping) {
        r.privatePort = uint16_t(in[4] << 8 | in[5]);
        r.publicPort = uint16_t(in[6] << 8 | in[7]);
        r.lifetime = uint32_t(in[8]) << 24 | uint32_t(in[9]) << 16 | uint32_t(in[10]) << 8 | in[11];
      }
      {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(r);
      }
      if (answers_.silent) continue;
      std::vector<uint8_t> out = {0, uint8_t(128 + in[1])};
      if (r.mapping) {
        put16(out, answers_.mappingResult);
        put32(out, 1);
        put16(out, answers_.privatePort != 0 ? answers_.privatePort : r.privatePort);
        const bool renewal = ++mappings_ > 1 && answers_.renewedPort != 0;
        put16(out, r.lifetime == 0 ? 0 : renewal ? answers_.renewedPort : answers_.publicPort);
        put32(out, r.lifetime == 0 ? 0 : std::min(r.lifetime, answers_.lifetime));
      } else {
        put16(out, answers_.addressResult);
        put32(out, 1);
        in_addr address{};
        inet_pton(AF_INET, answers_.address, &address);
        const auto* b = reinterpret_cast<const uint8_t*>(&address);
        out.insert(out.end(), b, b + 4);
      }
      auto send = [&](const std::vector<uint8_t>& bytes) {
        ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&from), length);
      };
      if (answers_.shortFirst) send({0, uint8_t(128 + in[1]), 0});
      send(out);
    }
  }
  Answers answers_;
  int fd_ = -1;
  bool bound_ = false;
  int mappings_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<Request> requests_;
};

PortMappingOptions natpmpOnly(uint32_t lease = 600) {
  PortMappingOptions o;
  o.port = 7733;
  o.leaseSeconds = lease;
  o.upnp = false;  // no multicast search from a test
  o.discoverMs = 700;
  o.gateway = htonl(INADDR_LOOPBACK);
  return o;
}

// The status once it is no longer Opening (three seconds at most).
PortMappingStatus settled(const PortMapping& m) {
  for (int i = 0; i < 300; ++i) {
    const PortMappingStatus s = m.status();
    if (s.state != PortMappingStatus::State::Opening && s.state != PortMappingStatus::State::Off)
      return s;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return m.status();
}

struct AnswerCase {
  const char* what;
  Answers answers;
  const char* text;  // what the host says
};

TEST(PortMappingRouterTest, TheHostTrustsOnlyAnswersThatHoldTogether) {
  auto with = [](auto change) {
    Answers a;
    change(a);
    return a;
  };
  const AnswerCase cases[] = {
      {"granted", {}, "opened port 203.0.113.9:7800 by NAT-PMP"},
      {"a short datagram before each answer", with([](Answers& a) { a.shortFirst = true; }),
       "opened port 203.0.113.9:7800 by NAT-PMP"},
      {"behind another router", with([](Answers& a) { a.address = "100.64.7.1"; }),
       "opened port 100.64.7.1:7800 by NAT-PMP (but that address is private: another router "
       "stands before this one)"},
      {"no address", with([](Answers& a) { a.address = "0.0.0.0"; }),
       "the router's port was not opened: the router's public address is not one"},
      {"a multicast address", with([](Answers& a) { a.address = "239.1.2.3"; }),
       "the router's port was not opened: the router's public address is not one"},
      {"address refused", with([](Answers& a) { a.addressResult = 3; }),
       "the router's port was not opened: the NAT-PMP router refused: "},
      {"mapping refused", with([](Answers& a) { a.mappingResult = 2; }),
       "the router's port was not opened: the NAT-PMP router refused: "},
      {"public port 0", with([](Answers& a) { a.publicPort = 0; }),
       "the router's port was not opened: the NAT-PMP router's mapping is not this port's"},
      {"another machine's port", with([](Answers& a) { a.privatePort = 9999; }),
       "the router's port was not opened: the NAT-PMP router's mapping is not this port's"},
      {"no lifetime", with([](Answers& a) { a.lifetime = 0; }),
       "the router's port was not opened: the NAT-PMP router's mapping is not this port's"},
      {"silent", with([](Answers& a) { a.silent = true; }),
       "the router's port was not opened: no NAT-PMP router answered"},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.what);
    FakeRouter router(c.answers);
    if (!router.bound()) GTEST_SKIP() << "127.0.0.1:5351 is taken";
    PortMapping mapping;
    const auto began = std::chrono::steady_clock::now();
    mapping.Open(natpmpOnly());
    const PortMappingStatus s = settled(mapping);
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(2000));
    const std::string text = PortMappingText(s);
    EXPECT_EQ(text.substr(0, std::strlen(c.text)), c.text) << text;
    mapping.Close();
    // A mapping opened is removed at the end: the last request asks for no lifetime.
    const std::vector<Request> asked = router.requests();
    if (s.state == PortMappingStatus::State::Open) {
      ASSERT_FALSE(asked.empty());
      EXPECT_TRUE(asked.back().mapping);
      EXPECT_EQ(asked.back().lifetime, 0u);
      EXPECT_EQ(asked.back().privatePort, 7733);
    }
  }
}

TEST(PortMappingRouterTest, TheLeaseIsRenewedWhileHeldAndRemovedAtTheEnd) {
  Answers answers;
  answers.lifetime = 2;        // the router grants less than asked: renewed at half of that
  answers.renewedPort = 7801;  // and moves the mapping to another public port
  FakeRouter router(answers);
  if (!router.bound()) GTEST_SKIP() << "127.0.0.1:5351 is taken";
  PortMapping mapping;
  mapping.Open(natpmpOnly(600));
  ASSERT_EQ(settled(mapping).state, PortMappingStatus::State::Open);
  const uint32_t opened = mapping.changes();
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  // The port moved once, and is told once: renewals that change nothing are not news.
  EXPECT_EQ(mapping.changes(), opened + 1);
  EXPECT_EQ(PortMappingText(mapping.status()), "opened port 203.0.113.9:7801 by NAT-PMP");
  mapping.Close();
  std::vector<Request> asked = router.requests();
  ASSERT_GE(asked.size(), 5u);  // the address, the mapping, two renewals at least, the removal
  EXPECT_FALSE(asked.front().mapping);
  for (size_t i = 1; i + 1 < asked.size(); ++i) {
    EXPECT_TRUE(asked[i].mapping);
    EXPECT_EQ(asked[i].lifetime, 600u);
    EXPECT_EQ(asked[i].privatePort, 7733);
    EXPECT_EQ(asked[i].publicPort, 7733);
  }
  EXPECT_EQ(asked.back().lifetime, 0u);
}

TEST(PortMappingTest, RoutersAddressesAndPortsAreChecked) {
  in_addr a{};
  EXPECT_EQ(ClassifyPublicAddress("203.0.113.5", a), PublicAddress::Usable);
  EXPECT_EQ(ClassifyPublicAddress("8.8.4.4", a), PublicAddress::Usable);
  for (const char* p : {"10.0.0.1", "172.16.0.1", "172.31.255.1", "192.168.1.1", "100.64.0.1",
                        "100.127.0.1", "169.254.1.1"})
    EXPECT_EQ(ClassifyPublicAddress(p, a), PublicAddress::Private) << p;
  for (const char* p :
       {"", "0.0.0.0", "0.1.2.3", "127.0.0.1", "224.0.0.1", "255.255.255.255", "240.0.0.1", "::1",
        "1.2.3", "1.2.3.4 ", "01.2.3.4x", "1.2.3.4.5", "a.b.c.d"})
    EXPECT_EQ(ClassifyPublicAddress(p, a), PublicAddress::Invalid) << p;
  EXPECT_EQ(ClassifyPublicAddress("172.32.0.1", a), PublicAddress::Usable);
  EXPECT_EQ(ClassifyPublicAddress("100.128.0.1", a), PublicAddress::Usable);

  uint16_t port = 0;
  EXPECT_TRUE(ParseRouterPort("7733", port));
  EXPECT_EQ(port, 7733);
  EXPECT_TRUE(ParseRouterPort("65535", port));
  for (const char* p : {"", "0", "65536", "-1", "7733 ", "+80", "12a", "999999", "0x50"})
    EXPECT_FALSE(ParseRouterPort(p, port)) << p;
}

TEST(PortMappingTest, TheWaitingScreenSaysWhatTheRouterDid) {
  PortMappingStatus s;
  EXPECT_TRUE(PortMappingLines(s).empty());
  s.state = PortMappingStatus::State::Opening;
  s.port = 7733;
  EXPECT_EQ(PortMappingLines(s), std::vector<std::string>{"OPENING THE ROUTER"});
  s.state = PortMappingStatus::State::Open;
  s.method = MappingMethod::Upnp;
  s.address = "255.255.255.254";
  s.port = 65535;
  EXPECT_EQ(PortMappingText(s), "opened port 255.255.255.254:65535 by UPnP");
  const std::vector<std::string> lines = PortMappingLines(s);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "255.255.255.254:65535");
  for (const std::string& l : lines) EXPECT_LE(l.size(), 22u) << l;  // the screen's width
  s.state = PortMappingStatus::State::Failed;
  EXPECT_EQ(PortMappingLines(s), std::vector<std::string>{"ROUTER NOT OPENED"});
}

}  // namespace
