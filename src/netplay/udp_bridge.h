// IPv6 under a network library that speaks IPv4 only. The bridge holds one IPv6 socket to the
// world; each IPv6 endpoint it carries for the match is given a socket of its own on the IPv4
// loopback, connected to the library's socket, so that the library sees that endpoint as a
// loopback one and talks to it as to any other. Datagrams go across both ways each time the
// bridge is pumped, at most a batch a socket, and every one is checked for its size. Only the
// endpoints mapped are carried: the one host a joiner connects to, and on a host the joiners
// whose first datagram is a connection request, at most kMaxEndpoints at once (one silent for
// kIdleMs, or forgotten, makes room).
#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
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

  // Carries across what waits on every socket.
  void Pump(uint64_t nowMs);
  // Waits up to ms for a datagram on any of the bridge's sockets or on `also`.
  void Wait(int also, uint32_t ms) const;
  // The library's side of a mapped endpoint is gone: its mapping is dropped (after what waits
  // is carried).
  void Forget(uint16_t loopbackPort);
  // "[address]:port" of the IPv6 endpoint behind a loopback port; empty for none.
  std::string RemoteOf(uint16_t loopbackPort) const;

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
