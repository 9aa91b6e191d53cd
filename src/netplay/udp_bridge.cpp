// The IPv6 bridge's sockets and the carrying of datagrams.
#include "netplay/udp_bridge.h"

#include "netplay/enet_link.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>

namespace {

// Carries datagrams between one IPv6 socket and a set of IPv4 loopback sockets, one for each
// remote endpoint, so that an ENet host on IPv4 can talk to IPv6 peers. Open or Connect makes the
// world socket, add gives an endpoint its loopback socket, and Pump moves waiting datagrams out
// through fromLibrary and in through fromWorld. The entries_ vector is the shared state: it holds
// the loopback descriptors, and pointers into it last only until add or Forget changes it.
// ServiceWithBridge interleaves pumping with ENet's own service.
int openDatagramSocket(int family) {
  return ::socket(family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

sockaddr_in loopback(uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  return a;
}

// Compares field by field, since a memcmp of the whole structure would also take in the flow
// label, which may differ between datagrams of one sender. The scope id counts because the same
// link-local address can exist on two interfaces.
bool sameEndpoint(const sockaddr_in6& a, const sockaddr_in6& b) {
  return a.sin6_port == b.sin6_port && a.sin6_scope_id == b.sin6_scope_id &&
         std::memcmp(&a.sin6_addr, &b.sin6_addr, sizeof a.sin6_addr) == 0;
}

// A datagram of a size the library may send; taking it off the socket whatever its size.
// False for none waiting.
bool receive(int fd, uint8_t* buffer, ssize_t& size, sockaddr_in6* from) {
  socklen_t length = sizeof(sockaddr_in6);
  // MSG_TRUNC makes recvfrom return the datagram's real length even when the buffer cut it, so
  // 5000 bytes come back as 5000 and rightSize refuses them instead of passing on the first 4096.
  size = ::recvfrom(fd, buffer, UdpBridge::kMaxDatagram, MSG_TRUNC,
                    reinterpret_cast<sockaddr*>(from), from != nullptr ? &length : nullptr);
  if (size < 0) return errno == ECONNREFUSED || errno == EINTR;  // nothing more, or try again
  if (from != nullptr && (length != sizeof(sockaddr_in6) || from->sin6_family != AF_INET6))
    size = 0;  // no IPv6 sender: dropped as too short
  return true;
}

bool rightSize(ssize_t size) {
  return size >= ssize_t(UdpBridge::kMinDatagram) && size <= ssize_t(UdpBridge::kMaxDatagram);
}

}  // namespace

bool IsConnectionRequest(const uint8_t* data, size_t size) {
  if (size < 2) return false;
  // The first two bytes are a big-endian peer id with flags on top: 0x8F 0xFF gives 0x8FFF, which
  // is the sent-time flag plus the maximum id 0xFFF used before a peer is numbered, so the command
  // is looked for at offset 4.
  const uint16_t peerId = uint16_t(data[0] << 8 | data[1]);
  // Compressed datagrams are never asked for; the sent time, when flagged, follows the id.
  if ((peerId & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) != 0) return false;
  if ((peerId & ENET_PROTOCOL_MAXIMUM_PEER_ID) != ENET_PROTOCOL_MAXIMUM_PEER_ID) return false;
  const size_t at = (peerId & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) != 0 ? 4 : 2;
  if (size < at + sizeof(ENetProtocolConnect)) return false;
  return (data[at] & ENET_PROTOCOL_COMMAND_MASK) == ENET_PROTOCOL_COMMAND_CONNECT;
}

std::string Ipv6Text(const sockaddr_in6& a) {
  char name[INET6_ADDRSTRLEN] = {};
  if (::inet_ntop(AF_INET6, &a.sin6_addr, name, sizeof name) == nullptr) return {};
  return "[" + std::string(name) + "]:" + std::to_string(ntohs(a.sin6_port));
}

UdpBridge::~UdpBridge() {
  for (Entry& e : entries_) ::close(e.loopback);
  if (world_ >= 0) ::close(world_);
}

UdpBridge::Opened UdpBridge::Listen(uint16_t port, uint16_t libraryPort, std::string& error) {
  return Open(port, libraryPort, error);
}

// Only a failed bind that is not for want of IPv6 fills in error; the other failures leave it as
// it was, so a caller must be ready to word its own.
UdpBridge::Opened UdpBridge::Open(uint16_t port, uint16_t libraryPort, std::string& error) {
  host_ = true;
  libraryPort_ = libraryPort;
  world_ = openDatagramSocket(AF_INET6);
  if (world_ < 0) return errno == EAFNOSUPPORT ? Opened::NoIpv6 : Opened::Failed;
  const int on = 1;
  ::setsockopt(world_, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
  sockaddr_in6 any{};
  any.sin6_family = AF_INET6;
  any.sin6_addr = in6addr_any;
  any.sin6_port = htons(port);
  if (::bind(world_, reinterpret_cast<const sockaddr*>(&any), sizeof any) == 0) return Opened::Yes;
  // Kept before close, which may overwrite errno.
  const int why = errno;
  ::close(world_);
  world_ = -1;
  if (why == EADDRNOTAVAIL || why == EAFNOSUPPORT) return Opened::NoIpv6;
  error = "cannot listen on port " + std::to_string(port) + " for IPv6 (is it in use?)";
  return Opened::Failed;
}

bool UdpBridge::Connect(const sockaddr_in6& to, uint16_t libraryPort, uint16_t& loopbackPort,
                        std::string& error) {
  host_ = false;
  libraryPort_ = libraryPort;
  world_ = openDatagramSocket(AF_INET6);
  sockaddr_in6 any{};
  any.sin6_family = AF_INET6;
  any.sin6_addr = in6addr_any;
  if (world_ < 0 || ::bind(world_, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) {
    error = "cannot open an IPv6 connection";
    return false;
  }
  if (!add(to, 0, error)) return false;
  loopbackPort = entries_.back().loopbackPort;
  return true;
}

bool UdpBridge::Map(const sockaddr_in6& to, uint16_t& loopbackPort, std::string& error) {
  if (world_ < 0) {
    error = "no IPv6 socket is open";
    return false;
  }
  // An endpoint already mapped keeps its loopback port, so asking twice for one address makes one
  // entry.
  Entry* e = find(to);
  if (e == nullptr) {
    if (!add(to, 0, error)) return false;
    e = &entries_.back();
  }
  loopbackPort = e->loopbackPort;
  return true;
}

uint16_t UdpBridge::worldPort() const {
  sockaddr_in6 self{};
  socklen_t length = sizeof self;
  if (world_ < 0 || ::getsockname(world_, reinterpret_cast<sockaddr*>(&self), &length) != 0)
    return 0;
  return ntohs(self.sin6_port);
}

bool UdpBridge::add(const sockaddr_in6& remote, uint64_t nowMs, std::string& error) {
  Entry e;
  e.remote = remote;
  e.heardMs = nowMs;
  e.loopback = openDatagramSocket(AF_INET);
  sockaddr_in self = loopback(0);
  const sockaddr_in library = loopback(libraryPort_);
  socklen_t length = sizeof self;
  // The order matters: binding to port 0 lets the system pick a port, getsockname reads it back,
  // and connecting to the library's socket then lets send go without an address and makes the
  // kernel drop datagrams from other senders.
  if (e.loopback < 0 ||
      ::bind(e.loopback, reinterpret_cast<const sockaddr*>(&self), sizeof self) != 0 ||
      ::getsockname(e.loopback, reinterpret_cast<sockaddr*>(&self), &length) != 0 ||
      ::connect(e.loopback, reinterpret_cast<const sockaddr*>(&library), sizeof library) != 0) {
    if (e.loopback >= 0) ::close(e.loopback);
    error = "cannot open a loopback socket for IPv6";
    return false;
  }
  e.loopbackPort = ntohs(self.sin_port);
  entries_.push_back(e);
  return true;
}

UdpBridge::Entry* UdpBridge::find(const sockaddr_in6& remote) {
  for (Entry& e : entries_)
    if (sameEndpoint(e.remote, remote)) return &e;
  return nullptr;
}

void UdpBridge::fromWorld(uint64_t nowMs) {
  uint8_t buffer[kMaxDatagram];
  for (int n = 0; n < kBatch; ++n) {
    sockaddr_in6 from{};
    ssize_t size = 0;
    if (!receive(world_, buffer, size, &from)) return;
    if (size < 0) continue;
    if (!rightSize(size)) {
      ++dropped_;
      continue;
    }
    Entry* e = find(from);
    if (e == nullptr) {
      // A host maps a new joiner on its connection request, when there is room.
      if (!host_ || !IsConnectionRequest(buffer, size_t(size))) {
        ++dropped_;
        if (onStranger) onStranger(from, buffer, size_t(size));
        continue;
      }
      // When full, the endpoint silent longest gives way, but only after kIdleMs: last heard at
      // 1000, it still holds its place at 8999 (7999 ms) and loses it at 9000.
      if (entries_.size() >= capacity_) {
        auto quiet = std::min_element(entries_.begin(), entries_.end(), [](auto& a, auto& b) {
          return a.heardMs < b.heardMs;
        });
        if (nowMs - quiet->heardMs < kIdleMs) {
          ++turnedAway_;
          continue;
        }
        // quiet points into entries_ and must not be used after this, as Forget erases that
        // element.
        Forget(quiet->loopbackPort);
      }
      std::string error;
      if (!add(from, nowMs, error)) {
        ++turnedAway_;
        continue;
      }
      e = &entries_.back();
    }
    // Only datagrams from the world renew this time; what the library sends does not keep an
    // endpoint from counting as idle.
    e->heardMs = nowMs;
    ::send(e->loopback, buffer, size_t(size), 0);
  }
}

void UdpBridge::fromLibrary(Entry& e) {
  uint8_t buffer[kMaxDatagram];
  for (int n = 0; n < kBatch; ++n) {
    ssize_t size = 0;
    if (!receive(e.loopback, buffer, size, nullptr)) return;
    if (size < 0) continue;
    if (!rightSize(size)) {
      ++dropped_;
      continue;
    }
    ::sendto(world_, buffer, size_t(size), 0, reinterpret_cast<const sockaddr*>(&e.remote),
             sizeof e.remote);
  }
}

// The library's datagrams go out first, while entries_ stays unchanged; fromWorld may then add or
// erase entries.
void UdpBridge::Pump(uint64_t nowMs) {
  if (world_ < 0) return;
  for (Entry& e : entries_) fromLibrary(e);
  fromWorld(nowMs);
}

void UdpBridge::Wait(int also, uint32_t ms) const {
  Wait(std::vector<int>{also}, ms);
}

void UdpBridge::Wait(const std::vector<int>& also, uint32_t ms) const {
  std::vector<pollfd> fds;
  fds.reserve(entries_.size() + also.size() + 1);
  for (const int fd : also)
    if (fd >= 0) fds.push_back({fd, POLLIN, 0});
  if (world_ >= 0) fds.push_back({world_, POLLIN, 0});
  for (const Entry& e : entries_) fds.push_back({e.loopback, POLLIN, 0});
  ::poll(fds.data(), nfds_t(fds.size()), int(std::min<uint32_t>(ms, 60000)));
}

void UdpBridge::Forget(uint16_t loopbackPort) {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].loopbackPort != loopbackPort) continue;
    fromLibrary(entries_[i]);  // a goodbye the library just sent goes first
    ::close(entries_[i].loopback);
    // Erasing shifts the later entries down, so the loop returns at once, and pointers got earlier
    // from find or Remote are no longer good.
    entries_.erase(entries_.begin() + std::ptrdiff_t(i));
    return;
  }
}

// The pointer leads into entries_, so copy the address if it must outlive the next Pump, Map or
// Forget.
const sockaddr_in6* UdpBridge::Remote(uint16_t loopbackPort) const {
  for (const Entry& e : entries_)
    if (e.loopbackPort == loopbackPort) return &e.remote;
  return nullptr;
}

std::string UdpBridge::RemoteOf(uint16_t loopbackPort) const {
  for (const Entry& e : entries_)
    if (e.loopbackPort == loopbackPort) return Ipv6Text(e.remote);
  return {};
}

uint64_t BridgeClockMs() {
  return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

int ServiceWithBridge(ENetHost* host, UdpBridge* bridge, ENetEvent* e, uint32_t timeoutMs) {
  if (bridge == nullptr) return enet_host_service(host, e, timeoutMs);
  const uint64_t until = BridgeClockMs() + timeoutMs;
  for (;;) {
    // Pumped before the service so that datagrams from the world reach the library's socket in
    // time for it, and again after it so that replies leave before any wait.
    bridge->Pump(BridgeClockMs());
    const int r = enet_host_service(host, e, 0);
    bridge->Pump(BridgeClockMs());
    const uint64_t now = BridgeClockMs();
    // An event or an error ends the wait at once, and a timeout of 0 makes a single pass. Past
    // this test until exceeds now, so the subtraction below cannot wrap.
    if (r != 0 || now >= until) return r;
    bridge->Wait(int(host->socket), uint32_t(until - now));
  }
}

bool OpenHostTowards(const std::string& name, uint16_t port, size_t peers, size_t channels,
                     HostTowards& out, std::string& error) {
  uint32_t ipv4 = 0;
  sockaddr_in6 ipv6{};
  if (!Resolve(name, ipv4, ipv6)) {
    error = "cannot find the address \"" + name + "\"";
    return false;
  }
  if (ipv6.sin6_family != AF_INET6) {
    // Bound now, so that its port is known before anything is sent.
    ENetAddress any{};
    any.host = ENET_HOST_ANY;
    any.port = 0;
    out.host = enet_host_create(&any, peers, channels, 0, 0);
    out.to.host = ipv4;
    out.to.port = port;
  } else {
    ENetAddress self{};
    self.host = htonl(INADDR_LOOPBACK);
    out.host = enet_host_create(&self, peers, channels, 0, 0);
  }
  if (out.host == nullptr) {
    error = "cannot open a network connection";
    return false;
  }
  if (ipv6.sin6_family != AF_INET6) return true;
  ipv6.sin6_port = htons(port);
  out.to6 = ipv6;
  out.bridge = std::make_unique<UdpBridge>();
  uint16_t loopbackPort = 0;
  if (out.bridge->Open(0, out.host->address.port, error) != UdpBridge::Opened::Yes ||
      !out.bridge->Map(ipv6, loopbackPort, error)) {
    // Open can fail without a message, as when the machine has no IPv6, so one is supplied here.
    if (error.empty()) error = "cannot open an IPv6 connection";
    // The host is destroyed and nulled, so after a failure the caller has nothing to release.
    enet_host_destroy(out.host);
    out.host = nullptr;
    out.bridge.reset();
    return false;
  }
  out.to.host = htonl(INADDR_LOOPBACK);
  out.to.port = loopbackPort;
  return true;
}
