// Opening the home router for a host: the router is asked to forward the match's UDP port to
// this machine, by UPnP IGD and, when no UPnP router answers, by NAT-PMP. All of it runs on a
// thread of its own, so the game never waits on the router: discovery is bounded (about two
// seconds for each method) and every answer is checked before it is used. The mapping is leased
// for a bounded time and renewed while it is held; Close removes it (a crash leaves a lease that
// runs out by itself).
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class MappingMethod { None, Upnp, NatPmp };

// The router's public address, as it reports it: Usable (the internet may reach it), Private
// (another router stands before this one: a private, shared or link-local address), or Invalid
// (not an IPv4 unicast address at all).
enum class PublicAddress { Usable, Private, Invalid };
PublicAddress ClassifyPublicAddress(const std::string& text, in_addr& address);
// A port number as a router writes it: 1 to 65535 in decimal digits, nothing else.
bool ParseRouterPort(const char* text, uint16_t& port);

struct PortMappingStatus {
  enum class State { Off, Opening, Open, Failed };
  State state = State::Off;
  MappingMethod method = MappingMethod::None;
  std::string address;          // the public address the router reports
  uint16_t port = 0;            // the public port it forwards
  bool privateAddress = false;  // open, but the router's own address is a private one
  std::string why;              // why it failed
  bool operator==(const PortMappingStatus&) const = default;
};

struct PortMappingOptions {
  uint16_t port = 0;            // the local UDP port (and the public one asked for)
  uint32_t leaseSeconds = 600;  // asked for; renewed at half of what is granted
  bool upnp = true;
  bool natpmp = true;
  uint32_t discoverMs = 2000;  // each method's bound for finding the router and its answer
  // NAT-PMP's router; 0: the default gateway
  in_addr_t gateway = 0;
};

struct PortMappingWorker;

class PortMapping {
 public:
  PortMapping();
  ~PortMapping();
  PortMapping(const PortMapping&) = delete;
  PortMapping& operator=(const PortMapping&) = delete;

  // Starts asking the router (once; Close ends it).
  void Open(const PortMappingOptions& options);
  PortMappingStatus status() const;
  // Counts the changes of status (a renewal that changes nothing is none), so that a caller
  // says each one once.
  uint32_t changes() const;
  // Removes the mapping and ends the thread, waiting for the router at most waitMs.
  void Close(uint32_t waitMs = 2500);

 private:
  std::shared_ptr<PortMappingWorker> w_;
};

// "opened port 203.0.113.5:7733 by UPnP", "opening the router's port 7733", "the router's port
// was not opened: ..."; empty while off.
std::string PortMappingText(const PortMappingStatus& status);
// The waiting screen's lines for it, in capitals that fit the screen.
std::vector<std::string> PortMappingLines(const PortMappingStatus& status);
