// IPv6 under a network library that speaks IPv4 only. The bridge holds one IPv6 socket to the
// world; each IPv6 endpoint it carries for the match is given a socket of its own on the IPv4
// loopback, connected to the library's socket, so that the library sees that endpoint as a
// loopback one and talks to it as to any other. Datagrams go across both ways each time the
// bridge is pumped, at most a batch a socket, and every one is checked for its size. Only the
// endpoints mapped are carried: the one host a joiner connects to, and on a host the joiners
// whose first datagram is a connection request, at most kMaxEndpoints at once (one silent for
// kIdleMs, or forgotten, makes room). A lobby's game (Open) does both on one socket: it maps the
// lobby and the peers it connects to, and takes the connection requests of a joiner; a lobby
// takes games' connection requests, up to a capacity of its own.
#pragma once

#include <enet/enet.h>
#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class UdpBridge {
 public:
  static constexpr size_t kMaxEndpoints = 8;
  static constexpr size_t kMaxDatagram = 4096;  // the library's largest datagram
  static constexpr size_t kMinDatagram = 2;     // its shortest header
  static constexpr uint32_t kIdleMs = 8000;
  static constexpr int kBatch = 64;  // datagrams taken from one socket in one pump

  UdpBridge() = default;
  ~UdpBridge();
  UdpBridge(const UdpBridge&) = delete;
  UdpBridge& operator=(const UdpBridge&) = delete;

  enum class Opened { Yes, NoIpv6, Failed };
  // Host: hears IPv6 joiners on [::]:port (IPv6 only: IPv4 goes straight to the library, whose
  // socket is at 127.0.0.1:libraryPort on the loopback). NoIpv6 when the machine has none.
  Opened Listen(uint16_t port, uint16_t libraryPort, std::string& error);
  // Joiner: carries datagrams to and from the IPv6 host `to` for the library's socket at
  // 127.0.0.1:libraryPort; the library is to send to 127.0.0.1:loopbackPort.
  bool Connect(const sockaddr_in6& to, uint16_t libraryPort, uint16_t& loopbackPort,
               std::string& error);
  // Both ways on one IPv6 socket on port (0: a free one): endpoints mapped by Map, and joiners'
  // connection requests taken as a host's are.
  Opened Open(uint16_t port, uint16_t libraryPort, std::string& error);
  // The loopback port the library sends to for `to`, mapped now when it is not yet.
  bool Map(const sockaddr_in6& to, uint16_t& loopbackPort, std::string& error);
  // How many endpoints a host maps at once (kMaxEndpoints unless set).
  void SetCapacity(size_t endpoints) { capacity_ = endpoints; }
  // Told of each datagram of a right size from a sender not mapped that is no connection request
  // (dropped and counted all the same).
  std::function<void(const sockaddr_in6& from, const uint8_t* data, size_t size)> onStranger;
  // The IPv6 socket's port, once open.
  uint16_t worldPort() const;

  // Carries across what waits on every socket.
  void Pump(uint64_t nowMs);
  // Waits up to ms for a datagram on any of the bridge's sockets or on `also`.
  void Wait(int also, uint32_t ms) const;
  void Wait(const std::vector<int>& also, uint32_t ms) const;
  // The library's side of a mapped endpoint is gone: its mapping is dropped (after what waits
  // is carried).
  void Forget(uint16_t loopbackPort);
  // "[address]:port" of the IPv6 endpoint behind a loopback port; empty for none.
  std::string RemoteOf(uint16_t loopbackPort) const;
  // The IPv6 endpoint behind a loopback port; null for none.
  const sockaddr_in6* Remote(uint16_t loopbackPort) const;

  size_t endpoints() const { return entries_.size(); }
  uint32_t dropped() const { return dropped_; }        // wrong sizes, senders not mapped
  uint32_t turnedAway() const { return turnedAway_; }  // connection requests with no room

 private:
  struct Entry {
    sockaddr_in6 remote{};
    int loopback = -1;  // bound on 127.0.0.1, connected to the library's socket
    uint16_t loopbackPort = 0;
    uint64_t heardMs = 0;
  };
  bool add(const sockaddr_in6& remote, uint64_t nowMs, std::string& error);
  Entry* find(const sockaddr_in6& remote);
  void fromWorld(uint64_t nowMs);
  void fromLibrary(Entry& e);

  int world_ = -1;  // the IPv6 socket
  bool host_ = false;
  size_t capacity_ = kMaxEndpoints;
  uint16_t libraryPort_ = 0;
  std::vector<Entry> entries_;
  uint32_t dropped_ = 0;
  uint32_t turnedAway_ = 0;
};

// Whether a datagram is the library's request for a new connection (the only one a host maps
// a new endpoint for).
bool IsConnectionRequest(const uint8_t* data, size_t size);
// "[address]:port" of an IPv6 endpoint.
std::string Ipv6Text(const sockaddr_in6& a);
// ENet's wait for something to happen on host; with a bridge (may be null), the bridge's sockets
// are waited on too, and what ENet sends is carried on at once.
int ServiceWithBridge(ENetHost* host, UdpBridge* bridge, ENetEvent* e, uint32_t timeoutMs);
// Milliseconds of a steady clock, for Pump.
uint64_t BridgeClockMs();

// An ENet host that reaches name:port: over IPv4 as ENet does, or, for a name with no IPv4
// address but an IPv6 one, on the loopback through a bridge opened for it (which also takes
// joiners' connection requests on its IPv6 port). `to` is where ENet connects for name:port.
struct HostTowards {
  ENetHost* host = nullptr;  // the caller's to destroy
  std::unique_ptr<UdpBridge> bridge;
  ENetAddress to{};
  sockaddr_in6 to6{};  // the IPv6 endpoint, when bridged
  bool bridged() const { return bridge != nullptr; }
};
bool OpenHostTowards(const std::string& name, uint16_t port, size_t peers, size_t channels,
                     HostTowards& out, std::string& error);
