// ENet under the online messages.
#include "netplay/enet_link.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace {

uint64_t clockMs() {
  return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

}  // namespace

struct EnetState {
  ENetHost* host = nullptr;
  ENetPeer* peer = nullptr;  // the one opponent
  bool connected = false;
  // The simulated network: packets held back until their time.
  NetConditions conditions;
  uint64_t random = 1;
  struct Held {
    uint64_t due;
    bool reliable;
    std::vector<uint8_t> bytes;
  };
  std::vector<Held> held;
  uint64_t lastReliableDue = 0;
  uint64_t simulatedFrom = 0;  // when Simulate() was called
  uint32_t lost = 0;

  uint32_t next(uint32_t below) {
    random = random * 6364136223846793005ull + 1442695040888963407ull;
    return below == 0 ? 0 : uint32_t((random >> 33) % below);
  }
  bool sendNow(const std::vector<uint8_t>& bytes, bool reliable) {
    if (peer == nullptr || !connected) return false;
    ENetPacket* p =
        enet_packet_create(bytes.data(), bytes.size(),
                           reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
    if (p == nullptr) return false;
    if (enet_peer_send(peer, reliable ? 0 : 1, p) != 0) {
      enet_packet_destroy(p);
      return false;
    }
    enet_host_flush(host);
    return true;
  }
};

namespace {

constexpr size_t kChannels = 2;   // 0 reliable, 1 unsequenced
constexpr size_t kHostPeers = 4;  // room to hear and refuse a stranger while a match runs
// ENet gives up on a peer that leaves its reliable packets unacknowledged for this long, after
// the match's own rule (a silence of a few seconds) has ended it.
constexpr uint32_t kEnetTimeoutMinimumMs = 10000;
constexpr uint32_t kEnetTimeoutMaximumMs = 30000;

// The simulated network's losses, below ENet: a datagram arriving is dropped before ENet sees
// it. ENet's intercept has no user pointer; the links that simulate are listed here.
std::vector<std::pair<ENetHost*, EnetState*>>& simulating() {
  static std::vector<std::pair<ENetHost*, EnetState*>> links;
  return links;
}

int ENET_CALLBACK interceptArriving(ENetHost* host, ENetEvent*) {
  for (const auto& [h, s] : simulating()) {
    if (h != host) continue;
    const NetConditions& c = s->conditions;
    const uint64_t since = clockMs() - s->simulatedFrom;
    const bool cut = c.cutForMs > 0 && since >= c.cutAtMs && since < uint64_t(c.cutAtMs) + c.cutForMs;
    if (cut || (c.lossPercent > 0 && s->next(100) < c.lossPercent)) {
      ++s->lost;
      return 1;  // taken: ENet never sees it
    }
    return 0;
  }
  return 0;
}

void stopSimulating(ENetHost* host) {
  auto& links = simulating();
  links.erase(std::remove_if(links.begin(), links.end(),
                             [host](const auto& l) { return l.first == host; }),
              links.end());
}

bool startEnet(std::string& error) {
  static bool started = false;
  if (started) return true;
  if (enet_initialize() != 0) {
    error = "the network library could not start";
    return false;
  }
  std::atexit(enet_deinitialize);
  started = true;
  return true;
}

}  // namespace

EnetLink::EnetLink() : s_(std::make_unique<EnetState>()) {}

EnetLink::~EnetLink() {
  if (s_->host == nullptr) return;
  stopSimulating(s_->host);
  enet_host_destroy(s_->host);
}

bool EnetLink::Host(uint16_t port, std::string& error) {
  if (!startEnet(error)) return false;
  ENetAddress address;
  address.host = ENET_HOST_ANY;
  address.port = port;
  s_->host = enet_host_create(&address, kHostPeers, kChannels, 0, 0);
  if (s_->host == nullptr) {
    error = "cannot listen on port " + std::to_string(port) + " (is it in use?)";
    return false;
  }
  attachSimulation();
  return true;
}

bool EnetLink::Join(const std::string& name, uint16_t port, std::string& error) {
  if (!startEnet(error)) return false;
  ENetAddress address;
  if (enet_address_set_host(&address, name.c_str()) != 0) {
    error = "cannot find the address \"" + name + "\"";
    return false;
  }
  address.port = port;
  s_->host = enet_host_create(nullptr, 1, kChannels, 0, 0);
  if (s_->host == nullptr) {
    error = "cannot open a network connection";
    return false;
  }
  attachSimulation();
  s_->peer = enet_host_connect(s_->host, &address, kChannels, 0);
  if (s_->peer == nullptr) {
    error = "cannot connect to " + name;
    return false;
  }
  return true;
}

void EnetLink::Simulate(const NetConditions& conditions) {
  s_->conditions = conditions;
  s_->random = uint64_t(conditions.seed) * 2654435761u + 1;
  s_->simulatedFrom = clockMs();
  attachSimulation();
}

void EnetLink::attachSimulation() {
  if (s_->host == nullptr || !s_->conditions.active()) return;
  stopSimulating(s_->host);
  simulating().push_back({s_->host, s_.get()});
  s_->host->intercept = interceptArriving;
}

uint32_t EnetLink::lost() const {
  return s_->lost;
}

void EnetLink::flushDue(bool all) {
  const uint64_t now = clockMs();
  // Held packets go in the order they fall due; reliable ones kept their order when held.
  std::stable_sort(
      s_->held.begin(), s_->held.end(),
      [](const EnetState::Held& a, const EnetState::Held& b) { return a.due < b.due; });
  size_t sent = 0;
  for (; sent < s_->held.size() && (all || s_->held[sent].due <= now); ++sent)
    s_->sendNow(s_->held[sent].bytes, s_->held[sent].reliable);
  s_->held.erase(s_->held.begin(), s_->held.begin() + std::ptrdiff_t(sent));
}

uint32_t EnetLink::untilNextDue() const {
  uint64_t first = UINT64_MAX;
  for (const EnetState::Held& h : s_->held) first = std::min(first, h.due);
  if (first == UINT64_MAX) return UINT32_MAX;
  const uint64_t now = clockMs();
  return first <= now ? 0 : uint32_t(std::min<uint64_t>(first - now, UINT32_MAX));
}

EnetLink::Event EnetLink::Service(uint32_t timeoutMs, Message& message) {
  if (s_->host == nullptr) return Event::None;
  flushDue(false);
  timeoutMs = std::min(timeoutMs, untilNextDue());
  ENetEvent e;
  while (enet_host_service(s_->host, &e, timeoutMs) > 0) {
    timeoutMs = 0;  // what is already there is handled at once
    switch (e.type) {
      case ENET_EVENT_TYPE_CONNECT:
        if (s_->peer == nullptr || s_->peer == e.peer) {
          s_->peer = e.peer;
          s_->connected = true;
          enet_peer_timeout(e.peer, 0, kEnetTimeoutMinimumMs, kEnetTimeoutMaximumMs);
          return Event::Connected;
        }
        ++refused_;
        enet_peer_disconnect_now(e.peer, 0);
        break;
      case ENET_EVENT_TYPE_RECEIVE: {
        const bool ours = e.peer == s_->peer && s_->connected;
        const bool ok = ours && DecodeMessage(e.packet->data, e.packet->dataLength, message);
        enet_packet_destroy(e.packet);
        if (ok) return Event::Received;
        ++dropped_;
        break;
      }
      case ENET_EVENT_TYPE_DISCONNECT:
        if (e.peer == s_->peer) {
          s_->connected = false;
          s_->peer = nullptr;
          return Event::Disconnected;
        }
        break;
      case ENET_EVENT_TYPE_NONE:
        break;
    }
  }
  return Event::None;
}

bool EnetLink::Send(const Message& m, bool reliable) {
  if (s_->peer == nullptr || !s_->connected) return false;
  const NetConditions& c = s_->conditions;
  if (!c.active()) return s_->sendNow(EncodeMessage(m), reliable);
  const uint32_t jitter = c.delayMs / 4;
  uint64_t due = clockMs() + c.delayMs - jitter + s_->next(2 * jitter + 1);
  if (reliable) {
    due = std::max(due, s_->lastReliableDue);
    s_->lastReliableDue = due;
  }
  s_->held.push_back({due, reliable, EncodeMessage(m)});
  return true;
}

void EnetLink::Close(uint32_t timeoutMs) {
  if (s_->host == nullptr || s_->peer == nullptr) return;
  flushDue(true);  // what the simulated network still holds goes before the goodbye
  enet_peer_disconnect_later(s_->peer, 0);  // after what is queued, the goodbye first
  ENetEvent e;
  while (enet_host_service(s_->host, &e, timeoutMs) > 0) {
    if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
    if (e.type == ENET_EVENT_TYPE_DISCONNECT && e.peer == s_->peer) break;
  }
  enet_peer_reset(s_->peer);
  s_->peer = nullptr;
  s_->connected = false;
}

bool EnetLink::connected() const {
  return s_->connected;
}

std::string EnetLink::peerAddress() const {
  if (s_->peer == nullptr) return {};
  char name[64] = {};
  enet_address_get_host_ip(&s_->peer->address, name, sizeof name);
  return std::string(name) + ":" + std::to_string(s_->peer->address.port);
}

bool ParseNetConditions(const std::string& text, NetConditions& conditions) {
  const size_t comma = text.find(',');
  if (comma == std::string::npos) return false;
  auto number = [](const std::string& digits, uint32_t most, uint32_t& out) {
    if (digits.empty() || digits.size() > 5 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
      return false;
    const unsigned long n = std::strtoul(digits.c_str(), nullptr, 10);
    if (n > most) return false;
    out = uint32_t(n);
    return true;
  };
  // Optionally ",AT,FOR": a cut of FOR milliseconds, AT milliseconds after the start.
  std::string rest = text.substr(comma + 1);
  const size_t second = rest.find(',');
  std::string cut = second == std::string::npos ? "" : rest.substr(second + 1);
  rest = rest.substr(0, second);
  const size_t third = cut.find(',');
  if (second != std::string::npos &&
      (third == std::string::npos || !number(cut.substr(0, third), 99999, conditions.cutAtMs) ||
       !number(cut.substr(third + 1), 99999, conditions.cutForMs)))
    return false;
  return number(text.substr(0, comma), 5000, conditions.delayMs) &&
         number(rest, 100, conditions.lossPercent);
}

bool ParseAddress(const std::string& text, std::string& host, uint16_t& port) {
  const size_t colon = text.rfind(':');
  host = text.substr(0, colon);
  port = kDefaultPort;
  if (host.empty()) return false;
  if (colon == std::string::npos) return true;
  const std::string digits = text.substr(colon + 1);
  if (digits.empty() || digits.size() > 5 ||
      digits.find_first_not_of("0123456789") != std::string::npos)
    return false;
  const long n = std::strtol(digits.c_str(), nullptr, 10);
  if (n < 1 || n > 65535) return false;
  port = uint16_t(n);
  return true;
}
