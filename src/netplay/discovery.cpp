// The local network's discovery: its two records and their two sockets.
#include "netplay/discovery.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

// Encodes and decodes the two discovery datagrams and runs the non-blocking UDP sockets that carry
// them. A search sends its ask from Poll when the interval has passed; an answerer's Poll reads
// waiting asks and, within its rate limit, sends the stored answer to each ask's sender; a later
// search Poll decodes that and files the game. Each class owns one descriptor, -1 until Open gets
// one, and Poll does nothing without it. No thread runs here, so the caller must keep polling,
// with times from one millisecond clock.
constexpr uint8_t kMagic[4] = {'V', 'T', 'L', 'N'};
constexpr uint8_t kAsk = 1;
constexpr uint8_t kAnswer = 2;
constexpr size_t kAskBytes = 6;
// Magic 4, version 1, kind 1, port 2, match version 2 and name length 1 make 11, the offset where
// the name starts.
constexpr size_t kAnswerHead = 11;
constexpr size_t kMaxDatagram = kAnswerHead + kMaxNearbyName;

bool nameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '.' || c == '-';
}

// The size test comes first so that bytes 4 and 5 are read only when present; answers share this
// six-byte prefix.
bool head(const uint8_t* data, size_t size, uint8_t kind) {
  return size >= kAskBytes && std::memcmp(data, kMagic, 4) == 0 && data[4] == kDiscoveryVersion &&
         data[5] == kind;
}

// Low byte first: 0x37 0x1E gives 0x1E37, which is 7735.
uint16_t u16(const uint8_t* p) {
  return uint16_t(p[0] | p[1] << 8);
}

int openUdp(std::string& error) {
  const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (s < 0) error = std::string("no UDP socket: ") + std::strerror(errno);
  return s;
}

// One datagram waiting on the socket: false when none waits. A datagram too big to be ours, or
// from anything but an IPv4 sender with a port, reads as size 0 (every decoder refuses it).
struct Datagram {
  uint8_t bytes[64];
  size_t size = 0;
  sockaddr_in from{};
};
bool receive(int s, Datagram& d) {
  socklen_t fromSize = sizeof d.from;
  // MSG_TRUNC returns the datagram's real length, so one of 100 bytes gives 100 and fails the fit
  // test instead of passing as 64.
  const ssize_t got = ::recvfrom(s, d.bytes, sizeof d.bytes, MSG_TRUNC,
                                 reinterpret_cast<sockaddr*>(&d.from), &fromSize);
  if (got < 0) return false;
  const bool fits = size_t(got) <= sizeof d.bytes && fromSize == sizeof d.from &&
                    d.from.sin_family == AF_INET && d.from.sin_port != 0;
  d.size = fits ? size_t(got) : 0;
  return true;
}

void waitReadable(int s, uint32_t ms) {
  if (ms == 0) return;
  pollfd p{s, POLLIN, 0};
  ::poll(&p, 1, int(ms));
}

}  // namespace

uint32_t NearbyClockMs() {
  // The 32-bit count wraps after about 49 days; unsigned differences stay right across it, as 4 -
  // 4294967290 gives 10.
  return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

std::vector<uint8_t> EncodeNearbyAsk() {
  return {kMagic[0], kMagic[1], kMagic[2], kMagic[3], kDiscoveryVersion, kAsk};
}

std::vector<uint8_t> EncodeNearbyAnswer(const NearbyAnswer& a) {
  std::vector<uint8_t> out = {kMagic[0], kMagic[1],         kMagic[2],
                              kMagic[3], kDiscoveryVersion, kAnswer};
  // Cleaning here keeps the length within its single byte and the name acceptable to the decoder.
  const std::string name = NearbyName(a.name);
  out.push_back(uint8_t(a.port));
  out.push_back(uint8_t(a.port >> 8));
  out.push_back(uint8_t(a.matchVersion));
  out.push_back(uint8_t(a.matchVersion >> 8));
  out.push_back(uint8_t(name.size()));
  out.insert(out.end(), name.begin(), name.end());
  return out;
}

bool DecodeNearbyAsk(const uint8_t* data, size_t size) {
  return size == kAskBytes && head(data, size, kAsk);
}

bool DecodeNearbyAnswer(const uint8_t* data, size_t size, NearbyAnswer& a) {
  if (size < kAnswerHead || size > kMaxDatagram || !head(data, size, kAnswer)) return false;
  const uint16_t port = u16(data + 6);
  const size_t length = data[10];
  // The length must account for the whole datagram: a five-letter name needs exactly 16 bytes.
  if (port == 0 || length == 0 || length > kMaxNearbyName || size != kAnswerHead + length)
    return false;
  std::string name(reinterpret_cast<const char*>(data + kAnswerHead), length);
  for (char c : name)
    if (!nameCharacter(c)) return false;
  // The caller's record is written only after every check, so a refusal leaves it untouched.
  a.port = port;
  a.matchVersion = u16(data + 8);
  a.name = std::move(name);
  return true;
}

std::string NearbyName(const std::string& raw) {
  std::string name;
  for (char c : raw) {
    const char up = char(std::toupper(static_cast<unsigned char>(c)));
    // Only kept characters use up room: "my_pc" becomes "MYPC". Blanks are trimmed after the cut,
    // so the result may be shorter still.
    if (nameCharacter(up) && name.size() < kMaxNearbyName) name += up;
  }
  while (!name.empty() && name.back() == ' ') name.pop_back();
  while (!name.empty() && name.front() == ' ') name.erase(name.begin());
  return name.empty() ? "VANTOREL" : name;
}

std::string ThisMachineName() {
  // The last byte stays zero, since a truncated host name may come back unterminated.
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) return NearbyName("");
  return NearbyName(host);
}

NearbyAnswerer::~NearbyAnswerer() {
  if (socket_ >= 0) ::close(socket_);
}

bool NearbyAnswerer::Open(uint16_t discoveryPort, const NearbyAnswer& answer, std::string& error) {
  socket_ = openUdp(error);
  if (socket_ < 0) return false;
  // Two games on one machine may both wait: each hears the broadcast.
  const int one = 1;
  ::setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_port = htons(discoveryPort);
  any.sin_addr.s_addr = htonl(INADDR_ANY);
  if (::bind(socket_, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) {
    error = "the discovery port " + std::to_string(discoveryPort) +
            " cannot be opened: " + std::strerror(errno);
    ::close(socket_);
    // Back to -1, so the destructor does not close the descriptor again.
    socket_ = -1;
    return false;
  }
  answer_ = answer;
  answer_.name = NearbyName(answer.name);
  return true;
}

void NearbyAnswerer::Poll(uint32_t nowMs) {
  if (socket_ < 0) return;
  // A window opened at 5000 lasts through 5999; the first poll from 6000 on starts a new count.
  if (nowMs - windowMs_ >= 1000) {
    windowMs_ = nowMs;
    inWindow_ = 0;
  }
  const std::vector<uint8_t> reply = EncodeNearbyAnswer(answer_);
  // A batch a poll: a flood waits for the next.
  for (int i = 0; i < 32; ++i) {
    Datagram d;
    if (!receive(socket_, d)) return;
    if (!DecodeNearbyAsk(d.bytes, d.size)) {
      ++dropped_;
      continue;
    }
    // Asks over the limit are still taken off the socket and counted, not left queued for the next
    // window.
    if (inWindow_ >= kNearbyAnswersPerSecond) {
      ++dropped_;
      continue;
    }
    // Counted before sending, so a failed send uses up allowance though answered_ stays put.
    ++inWindow_;
    if (::sendto(socket_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&d.from),
                 sizeof d.from) == ssize_t(reply.size()))
      ++answered_;
  }
}

NearbySearch::~NearbySearch() {
  if (socket_ >= 0) ::close(socket_);
}

bool NearbySearch::Open(const std::string& target, uint16_t discoveryPort, std::string& error) {
  in_addr address{};
  if (::inet_pton(AF_INET, target.c_str(), &address) != 1) {
    error = "not an IPv4 address: " + target;
    return false;
  }
  socket_ = openUdp(error);
  if (socket_ < 0) return false;
  // Without this option the system refuses to send to a broadcast address.
  const int one = 1;
  ::setsockopt(socket_, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
  target_ = address.s_addr;
  port_ = discoveryPort;
  return true;
}

void NearbySearch::Poll(uint32_t nowMs, uint32_t waitMs) {
  if (socket_ < 0) return;
  // asked_ makes the first poll ask at once, whatever the clock reads.
  if (!asked_ || nowMs - askedMs_ >= kNearbyAskEveryMs) {
    asked_ = true;
    askedMs_ = nowMs;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port_);
    to.sin_addr.s_addr = target_;
    const std::vector<uint8_t> ask = EncodeNearbyAsk();
    ::sendto(socket_, ask.data(), ask.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }
  // The wait is for the first datagram only; the loop then takes what is queued, up to 64.
  waitReadable(socket_, waitMs);
  for (int i = 0; i < 64; ++i) {
    Datagram d;
    if (!receive(socket_, d)) return;
    NearbyAnswer answer;
    if (!DecodeNearbyAnswer(d.bytes, d.size, answer)) {
      ++dropped_;
      continue;
    }
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &d.from.sin_addr, text, sizeof text);
    NearbyGame game{text, answer};
    bool known = false;
    for (NearbyGame& g : games_) {
      // The port is part of the key, so two hosts on one machine stay separate entries.
      if (g.address == game.address && g.answer.port == game.answer.port) {
        g = game;  // its name may have changed
        known = true;
      }
    }
    // A full list takes no new games, but those already in it are still updated above.
    if (!known && games_.size() < kMaxNearbyGames) games_.push_back(game);
  }
}
