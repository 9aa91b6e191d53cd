// The network under online play: one ENet host, one peer. Messages go reliably on one channel
// (handshake, picks, goodbye) and unsequenced on the other (inputs and checksums, which repeat
// what may be lost). Only the peer that connected first is listened to; any other connection is
// refused and dropped.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "netplay/packets.h"

struct EnetState;

// A bad network tried on one machine (--net-sim MS,PCT): each outgoing packet waits MS
// milliseconds, give or take a quarter (reliable ones keep their order), and PCT percent of the
// datagrams arriving are lost, from a seeded generator, on every channel: ENet resends the
// reliable ones, as over a real network. A cut (cutForMs > 0) loses every datagram arriving
// from cutAtMs to cutAtMs + cutForMs after Simulate(); both ends cut, it cuts both ways.
struct NetConditions {
  uint32_t delayMs = 0;
  uint32_t lossPercent = 0;
  uint32_t seed = 1;
  uint32_t cutAtMs = 0;
  uint32_t cutForMs = 0;
  bool active() const { return delayMs > 0 || lossPercent > 0 || cutForMs > 0; }
};

// "MS,PCT" or "MS,PCT,AT,FOR": MS from 0 to 5000, PCT from 0 to 100, AT and FOR (the cut) from
// 0 to 99999; false for anything else.
bool ParseNetConditions(const std::string& text, NetConditions& conditions);

class EnetLink {
 public:
  enum class Event { None, Connected, Received, Disconnected };

  EnetLink();
  ~EnetLink();
  EnetLink(const EnetLink&) = delete;
  EnetLink& operator=(const EnetLink&) = delete;

  // Listens on the port of every address (host side); false with the reason in error.
  bool Host(uint16_t port, std::string& error);
  // Connects to address:port (a name or dotted address); false with the reason in error.
  bool Join(const std::string& address, uint16_t port, std::string& error);

  // Waits up to timeoutMs for one thing to happen. Received: the message is in message.
  // Malformed packets and packets from any other peer are dropped and counted.
  Event Service(uint32_t timeoutMs, Message& message);

  // From now on, outgoing packets go through the simulated network.
  void Simulate(const NetConditions& conditions);

  // Sends to the peer; reliable for the handshake, picks and goodbyes.
  bool Send(const Message& m, bool reliable);
  // Sends what is queued and says goodbye to the peer, waiting up to timeoutMs.
  void Close(uint32_t timeoutMs);

  bool connected() const;
  uint32_t dropped() const { return dropped_; }  // malformed or foreign packets
  uint32_t refused() const { return refused_; }  // connections beyond the one peer
  uint32_t lost() const;                         // datagrams the simulated network lost
  // The peer's address, "a.b.c.d:port".
  std::string peerAddress() const;

 private:
  std::unique_ptr<EnetState> s_;
  uint32_t dropped_ = 0;
  uint32_t refused_ = 0;
  void flushDue(bool all);
  void attachSimulation();
  uint32_t untilNextDue() const;
};

// "host", "host:port", "a.b.c.d", "a.b.c.d:port"; false for a port outside 1..65535 or
// anything else after the colon.
bool ParseAddress(const std::string& text, std::string& host, uint16_t& port);
