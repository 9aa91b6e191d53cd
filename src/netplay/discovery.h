// Games on the local network: a host waiting for an opponent answers a broadcast question on the
// discovery port with its name and the port its match listens on. Both datagrams are fixed
// little-endian records: the ask "VTLN", version, kind 1 (six bytes exactly); the answer "VTLN",
// version, kind 2, the match port, the match protocol version, the name's length (1 to
// kMaxNearbyName) and the name, of capitals, digits, blanks, dots and dashes. Anything else is
// dropped and counted. No lobby is needed, and nothing is learnt but what the answer says and the
// address it came from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint16_t kDiscoveryPort = 7735;
constexpr uint8_t kDiscoveryVersion = 1;
constexpr size_t kMaxNearbyName = 16;
constexpr size_t kMaxNearbyGames = 8;             // a search keeps this many answers
constexpr uint32_t kNearbyAnswersPerSecond = 20;  // a host answers no more than this
constexpr uint32_t kNearbyAskEveryMs = 500;
constexpr const char* kNearbyBroadcast = "255.255.255.255";  // where a search asks

// Milliseconds of a steady clock, for Poll.
uint32_t NearbyClockMs();

struct NearbyAnswer {
  uint16_t port = 0;
  uint16_t matchVersion = 0;
  std::string name;
  bool operator==(const NearbyAnswer&) const = default;
};

std::vector<uint8_t> EncodeNearbyAsk();
std::vector<uint8_t> EncodeNearbyAnswer(const NearbyAnswer& a);
bool DecodeNearbyAsk(const uint8_t* data, size_t size);
// False when the bytes are not exactly one well-formed answer.
bool DecodeNearbyAnswer(const uint8_t* data, size_t size, NearbyAnswer& a);
// A machine's name as an answer carries it: capitals, digits, dots, dashes and blanks, the rest
// dropped, cut to kMaxNearbyName; "VANTOREL" when nothing is left.
std::string NearbyName(const std::string& raw);
// This machine's host name, as NearbyName makes it.
std::string ThisMachineName();

// The host's side: answers asks on the discovery port (every address of the machine) while it
// exists. Poll answers what waits, never more than kNearbyAnswersPerSecond a second.
class NearbyAnswerer {
 public:
  NearbyAnswerer() = default;
  ~NearbyAnswerer();
  NearbyAnswerer(const NearbyAnswerer&) = delete;
  NearbyAnswerer& operator=(const NearbyAnswerer&) = delete;
  // False with the reason in error when the port cannot be opened.
  bool Open(uint16_t discoveryPort, const NearbyAnswer& answer, std::string& error);
  void Poll(uint32_t nowMs);
  uint32_t answered() const { return answered_; }
  uint32_t dropped() const { return dropped_; }

 private:
  int socket_ = -1;
  NearbyAnswer answer_;
  uint32_t windowMs_ = 0;
  uint32_t inWindow_ = 0;
  uint32_t answered_ = 0;
  uint32_t dropped_ = 0;
};

// One game found: where its match listens and what it said.
struct NearbyGame {
  std::string address;  // dotted IPv4, the answer's sender
  NearbyAnswer answer;
  bool operator==(const NearbyGame&) const = default;
};

// The joiner's side: asks at `target` (a broadcast address, dotted) every kNearbyAskEveryMs and
// gathers the answers, at most kMaxNearbyGames, each sender and port once.
class NearbySearch {
 public:
  NearbySearch() = default;
  ~NearbySearch();
  NearbySearch(const NearbySearch&) = delete;
  NearbySearch& operator=(const NearbySearch&) = delete;
  bool Open(const std::string& target, uint16_t discoveryPort, std::string& error);
  // Asks when due and reads what came, waiting up to waitMs for it.
  void Poll(uint32_t nowMs, uint32_t waitMs = 0);
  const std::vector<NearbyGame>& games() const { return games_; }
  uint32_t dropped() const { return dropped_; }

 private:
  int socket_ = -1;
  uint32_t target_ = 0;  // network order
  uint16_t port_ = 0;
  bool asked_ = false;
  uint32_t askedMs_ = 0;
  std::vector<NearbyGame> games_;
  uint32_t dropped_ = 0;
};
