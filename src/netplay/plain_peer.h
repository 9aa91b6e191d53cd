// A host on 127.0.0.1 and a peer that is only a plain link, speaking the messages itself, taken
// through the handshake and the picks: what the tests and the fuzz target of a hostile peer
// start from. The host chooses the left fighter, the peer the right.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <string>

#include "netplay/net_match.h"

// Up to the picks known on the host: the host listening (on a port from salt), the peer's
// hello, both picks. False when the host could not listen or the handshake did not go through.
// now: the match's clock in milliseconds.
template <typename Now>
bool JoinPlainPeer(NetMatch& host, EnetLink& peer, int salt, int32_t left, int32_t right,
                   Now now, uint16_t* port = nullptr) {
  MatchConfig c;
  c.host = true;
  c.fingerprint = 1;
  c.seed = 5;
  std::string error;
  bool listening = false;
  for (int tries = 0; tries < 10 && !listening; ++tries) {
    c.port = uint16_t(20000 + (getpid() * 29 + (salt + tries) * 1567) % 40000);
    listening = host.Start(c, error);
  }
  if (!listening || !peer.Join("127.0.0.1", c.port, error)) return false;
  if (port != nullptr) *port = c.port;
  bool helloSent = false;
  for (int i = 0; i < 400 && host.phase() != NetMatch::Phase::Picking; ++i) {
    host.Poll(now(), 1);
    Message m;
    if (peer.Service(1, m) == EnetLink::Event::Connected && !helloSent) {
      Message hello;
      hello.kind = MessageKind::Hello;
      hello.fingerprint = 1;
      helloSent = peer.Send(hello, true);
    }
  }
  if (host.phase() != NetMatch::Phase::Picking) return false;
  Message pick;
  pick.kind = MessageKind::Pick;
  pick.character = uint8_t(right);
  peer.Send(pick, true);
  host.Pick(left);
  int32_t l = -1, r = -1;
  for (int i = 0; i < 400 && !host.Picks(l, r); ++i) {
    host.Poll(now(), 2);
    Message m;
    peer.Service(0, m);
  }
  return host.Picks(l, r);
}
