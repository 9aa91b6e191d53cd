// What a game and a lobby (vantorel-lobby) say to each other: each message one ENet packet on
// the lobby's channel, a kind byte and fixed little-endian fields. The match's own channels (0
// and 1) are the peers' business; the lobby only forwards them for a relayed match. Every packet
// is outside input: DecodeLobbyMessage checks its size and every field's range before anything
// is used, and refuses what is not exactly one well-formed message.
//
// Endpoints are IPv4 or IPv6: a lobby hears both, and tells each game the other's in its own
// family when it has one; a pair of two families is relayed.
//
// A game connects, says Register (the lobby's protocol version, the match protocol version and
// the content fingerprint it plays, and its endpoint on its own network), and the lobby answers
// Registered (the endpoint it sees). Then one of: HostCode (answered with Code), JoinCode, or
// QuickMatch; once two are paired both are sent Matched: who hosts, the other's two endpoints,
// the match's connect token and when to start opening the path. The joiner connects to the host
// with the token as the connect's data; the host sends datagrams to the joiner's endpoints from
// the same moment so that its own router lets the joiner's connect in. Either side says Direct
// once the path is up, or Relay when none came: the lobby answers both with Relay and forwards
// the match's packets from then on. ListMatches asks for the live matches (Matches), for
// spectators: each names its match by number and gives the host's public endpoint. A spectator
// says Watch with a match's number; the lobby tells the match's host Watchers (how many watch,
// and whether a new one needs the stream from the start), and while anyone watches the host
// sends the match's stream (the match protocol's Watch messages, each inside a Stream) to the
// lobby, which forwards each to every watcher of the match, within its bounds, without reading
// it. Error says why something was refused; Bye
// ends the conversation. A lobby refuses a Register of another lobby protocol version saying
// so (Error Version), so the kinds and fields above can change with the version.
#pragma once

#include <netinet/in.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint16_t kLobbyProtocolVersion = 3;
constexpr uint16_t kDefaultLobbyPort = 7734;
constexpr size_t kMaxLobbyPacketBytes = 512;
// The match's channels 0 (reliable) and 1 (unsequenced); the lobby's messages go on channel 2.
constexpr uint8_t kLobbyChannel = 2;
constexpr size_t kLobbyChannels = 3;
// A match code: six letters, no two that look alike (no I, L or O): 23^6, about 148 million.
constexpr size_t kCodeLetters = 6;
constexpr char kCodeAlphabet[] = "ABCDEFGHJKMNPQRSTUVWXYZ";
constexpr size_t kCodeAlphabetSize = sizeof kCodeAlphabet - 1;
constexpr size_t kMaxListedMatches = 16;  // in one Matches message
constexpr uint16_t kMaxPunchInMs = 5000;
constexpr size_t kMaxStreamPayload = kMaxLobbyPacketBytes - 3;

using MatchCode = std::array<char, kCodeLetters>;

// An endpoint: an IPv4 address in host byte order (a.b.c.d is a << 24 | ... | d), or, when v6,
// an IPv6 address in ip6 (network order, ip 0).
struct Endpoint {
  uint32_t ip = 0;
  uint16_t port = 0;
  bool v6 = false;
  std::array<uint8_t, 16> ip6{};
  bool operator==(const Endpoint&) const = default;
};
std::string EndpointText(const Endpoint& e);  // "a.b.c.d:port" or "[v6 address]:port"
// No endpoint: port 0, or the IPv4 address 0 (an IPv6 endpoint is never all zeros when given).
bool NoEndpoint(const Endpoint& e);
// Both name the same address (whatever the ports).
bool SameAddress(const Endpoint& a, const Endpoint& b);
// An IPv6 socket address as an endpoint, and back.
Endpoint EndpointOf(const sockaddr_in6& a);
sockaddr_in6 SocketAddressOf(const Endpoint& ipv6);

enum class LobbyKind : uint8_t {
  Register = 1,      // game -> lobby: versions, fingerprint, local endpoint
  Registered = 2,    // lobby -> game: its public endpoint as the lobby sees it
  HostCode = 3,      // game -> lobby: a code for a match this game hosts
  Code = 4,          // lobby -> game: the code
  JoinCode = 5,      // game -> lobby: join the match of this code
  QuickMatch = 6,    // game -> lobby: pair with the first waiting game that plays the same
  Matched = 7,       // lobby -> game: the peer's endpoints, who hosts, token, punch time
  Direct = 8,        // game -> lobby: the direct path is up
  Relay = 9,         // game -> lobby: relay this match; lobby -> game: relaying from now on
  ListMatches = 10,  // game -> lobby: live matches from the first-th
  Matches = 11,      // lobby -> game: a page of them
  Error = 12,        // lobby -> game: why a request was refused
  Bye = 13,          // both: leaving
  Watch = 14,        // game -> lobby: watch this match
  Watchers = 15,     // lobby -> a match's host: how many watch (total), a new one came (first 1)
  Stream = 16,       // host -> lobby -> watchers: one message of the match's stream (payload)
  // host -> joiner, on the lobby's channel of their own connection: which way it came (the
  // joiner holds its link until it knows)
  Path = 20,
  // game -> lobby: the public endpoint its router forwards to it (opened by UPnP or NAT-PMP);
  // lobby -> game: the peer's, just before Matched. In `seen`.
  Opened = 21,
};

// The ways a match can come up, in the order they are tried; the first that works carries it.
// LOCAL: the joiner reached the host at its local endpoint (both behind one router). DIRECT:
// at its public endpoint, and the host's router lets in what nobody inside asked for (the lobby's
// probe came through it). OPENED PORT: at its public endpoint, which the host's router forwards
// because the host asked it to (UPnP or NAT-PMP). PUNCHED: at its public endpoint, let in only
// because the host sent datagrams to the joiner first. RELAY: through the lobby.
enum class MatchPath : uint8_t { Local = 1, Direct, OpenedPort, Punched, Relay };
constexpr uint8_t kLastMatchPath = uint8_t(MatchPath::Relay);
const char* MatchPathName(MatchPath p);   // "LOCAL", "DIRECT", "OPENED PORT", "PUNCHED", "RELAY"
const char* MatchPathWords(MatchPath p);  // "local", "direct", "opened port", "punched", "relayed"

// What the lobby sends, from another port of its own, to each game that registers: a game that
// hears it knows its router lets in what it never asked for.
constexpr uint8_t kLobbyProbe[] = {'V', 'L', 'P', 'R', 'O', 'B', 'E', 1};

enum class LobbyError : uint8_t {
  Version = 1,         // another lobby protocol version
  Full = 2,            // a table of the lobby is full
  NoSuchCode = 3,      // no match has this code (or it expired)
  RateLimited = 4,     // too many requests from this address
  NotNow = 5,          // the request does not fit what this game is doing
  Content = 6,         // the code's host plays another match version or other content
  RelayFull = 7,       // the lobby relays as many matches as it may
  Expired = 8,         // this game's code, or its wait, ran out
  PeerLeft = 9,        // the paired game left before the match began
  NotRegistered = 10,  // a request before Register
  NoSuchMatch = 11,    // Watch: no live match has this number
  WatchersFull = 12,   // Watch: the match, or this address, has as many watchers as it may
  WatchEnded = 13,     // the watched match ended
};
constexpr uint8_t kLastLobbyError = uint8_t(LobbyError::WatchEnded);
const char* LobbyErrorText(LobbyError e);

// One live match, for spectators: its number, the host's public endpoint (a direct match's
// spectator joins there), whether the lobby relays it, and what a spectator must play.
struct ListedMatch {
  uint32_t id = 0;
  Endpoint host;
  bool relayed = false;
  uint16_t ageSeconds = 0;
  uint16_t matchVersion = 0;
  uint64_t fingerprint = 0;
  bool operator==(const ListedMatch&) const = default;
};

struct LobbyMessage {
  LobbyKind kind = LobbyKind::Register;
  // Register
  uint16_t version = kLobbyProtocolVersion;
  uint16_t matchVersion = 0;
  uint64_t fingerprint = 0;
  Endpoint local;
  // Registered: the public endpoint; Matched: the peer's
  Endpoint seen;
  // Code, JoinCode
  MatchCode code{};
  // Matched
  uint32_t match = 0;  // also Direct, Relay
  bool host = false;   // this game hosts the match
  Endpoint peerLocal;
  uint32_t token = 0;
  uint16_t punchInMs = 0;  // from this message's arrival
  // ListMatches: the first match wanted; Matches: the first sent, of total
  uint16_t first = 0;
  uint16_t total = 0;
  std::vector<ListedMatch> matches;
  // Error
  LobbyError error = LobbyError::NotNow;
  // Stream: the match's message, as it was encoded (1 to kMaxStreamPayload bytes)
  std::vector<uint8_t> payload;
  // Path
  MatchPath path = MatchPath::Direct;
  // Bye: nothing
};

std::vector<uint8_t> EncodeLobbyMessage(const LobbyMessage& m);
// False when the bytes are not exactly one well-formed message (the caller drops and counts it).
bool DecodeLobbyMessage(const uint8_t* data, size_t size, LobbyMessage& m);

// Codes as typed: letters of the alphabet, either case, spaces and dashes ignored.
bool ParseMatchCode(const std::string& text, MatchCode& code);
bool CodeInAlphabet(const MatchCode& code);
std::string CodeText(const MatchCode& code);
