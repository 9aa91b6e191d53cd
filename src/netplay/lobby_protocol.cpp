// Lobby messages: a kind byte, then fixed little-endian fields.
#include "netplay/lobby_protocol.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "shell/le_bytes.h"

namespace {

// A family byte (4 or 6), the address (4 or 16 bytes), the port.
void putEndpoint(ByteWriter& o, const Endpoint& e) {
  // The family byte fixes how many bytes follow: an endpoint takes 7 bytes in all for IPv4 (1 + 4
  // + 2) and 19 for IPv6 (1 + 16 + 2).
  o.u8(e.v6 ? 6 : 4);
  if (e.v6) {
    for (uint8_t b : e.ip6) o.u8(b);
  } else {
    o.u32(e.ip);
  }
  o.u16(e.port);
}
// False when the bytes run out or the family is neither 4 nor 6. Port 0 and the IPv4 address 0 are
// let through, since a game may have no endpoint to give; a caller that needs a real one tests for
// it.
bool getEndpoint(ByteReader& in, Endpoint& e) {
  uint8_t family = 0;
  if (!in.u8(family) || (family != 4 && family != 6)) return false;
  e.v6 = family == 6;
  if (e.v6) {
    for (uint8_t& b : e.ip6)
      if (!in.u8(b)) return false;
    // An IPv6 endpoint given is a real one: all zeros is never sent for one.
    if (std::all_of(e.ip6.begin(), e.ip6.end(), [](uint8_t b) { return b == 0; })) return false;
  } else if (!in.u32(e.ip)) {
    return false;
  }
  return in.u16(e.port);
}

void putCode(ByteWriter& o, const MatchCode& c) {
  for (char l : c) o.u8(uint8_t(l));
}
// Reads all the letters before judging them, so a code with a letter outside the alphabet fails
// the whole message and is never looked up.
bool getCode(ByteReader& in, MatchCode& c) {
  for (char& l : c) {
    uint8_t b = 0;
    if (!in.u8(b)) return false;
    l = char(b);
  }
  return CodeInAlphabet(c);
}

}  // namespace

bool NoEndpoint(const Endpoint& e) {
  return e.port == 0 || (!e.v6 && e.ip == 0);
}

// Only the field that belongs to the family is compared. Endpoints of two families are never the
// same address, even when one is the IPv4-mapped form of the other.
bool SameAddress(const Endpoint& a, const Endpoint& b) {
  return a.v6 == b.v6 && (a.v6 ? a.ip6 == b.ip6 : a.ip == b.ip);
}

Endpoint EndpointOf(const sockaddr_in6& a) {
  Endpoint e;
  e.v6 = true;
  // The address bytes are in network order on both sides and are copied as they are; only the port
  // changes byte order.
  std::memcpy(e.ip6.data(), &a.sin6_addr, e.ip6.size());
  e.port = ntohs(a.sin6_port);
  return e;
}

// The caller must pass an IPv6 endpoint: the v6 flag is not looked at, and an IPv4 one would give
// the all-zero address.
sockaddr_in6 SocketAddressOf(const Endpoint& ipv6) {
  sockaddr_in6 a{};
  a.sin6_family = AF_INET6;
  std::memcpy(&a.sin6_addr, ipv6.ip6.data(), ipv6.ip6.size());
  a.sin6_port = htons(ipv6.port);
  return a;
}

std::string EndpointText(const Endpoint& e) {
  if (e.v6) {
    char name[INET6_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET6, e.ip6.data(), name, sizeof name);
    return "[" + std::string(name) + "]:" + std::to_string(e.port);
  }
  // The top byte needs no mask, as a 32-bit value shifted by 24 has only 8 bits left. An ip of
  // 0x01020304 prints as 1, 2, 3 and 4 between the dots.
  return std::to_string(e.ip >> 24) + "." + std::to_string((e.ip >> 16) & 255) + "." +
         std::to_string((e.ip >> 8) & 255) + "." + std::to_string(e.ip & 255) + ":" +
         std::to_string(e.port);
}

const char* LobbyErrorText(LobbyError e) {
  switch (e) {
    case LobbyError::Version:
      return "the lobby speaks another protocol version";
    case LobbyError::Full:
      return "the lobby is full";
    case LobbyError::NoSuchCode:
      return "no match has that code (or it expired)";
    case LobbyError::RateLimited:
      return "too many tries from this address: wait a minute";
    case LobbyError::NotNow:
      return "the lobby refused the request";
    case LobbyError::Content:
      return "the match of that code plays another version or other characters, roster or stages";
    case LobbyError::RelayFull:
      return "no direct connection came up, and the lobby relays as many matches as it may";
    case LobbyError::Expired:
      return "the wait at the lobby ran out";
    case LobbyError::PeerLeft:
      return "the other player left the lobby before the match began";
    case LobbyError::NotRegistered:
      return "the lobby did not hear this game register";
    case LobbyError::NoSuchMatch:
      return "no live match has that number (or it ended)";
    case LobbyError::WatchersFull:
      return "that match has as many watchers as the lobby allows";
    case LobbyError::WatchEnded:
      return "the match ended";
  }
  // Reached only by a value outside the enum, so the caller gets a text and never null.
  return "the lobby refused the request";
}

const char* MatchPathName(MatchPath p) {
  switch (p) {
    case MatchPath::Local:
      return "LOCAL";
    case MatchPath::Direct:
      return "DIRECT";
    case MatchPath::OpenedPort:
      return "OPENED PORT";
    case MatchPath::Punched:
      return "PUNCHED";
    case MatchPath::Relay:
      return "RELAY";
  }
  return "DIRECT";
}

const char* MatchPathWords(MatchPath p) {
  switch (p) {
    case MatchPath::Local:
      return "local";
    case MatchPath::Direct:
      return "direct";
    case MatchPath::OpenedPort:
      return "opened port";
    case MatchPath::Punched:
      return "punched";
    case MatchPath::Relay:
      return "relayed";
  }
  return "direct";
}

// Nothing is checked here: the caller keeps fields in range, or the receiver's DecodeLobbyMessage
// refuses the packet. Each case must write its fields in the order and widths the decoder reads,
// so a change to one needs the same change in the other.
std::vector<uint8_t> EncodeLobbyMessage(const LobbyMessage& m) {
  ByteWriter o;
  o.u8(uint8_t(m.kind));
  switch (m.kind) {
    case LobbyKind::Register:
      o.u16(m.version);
      o.u16(m.matchVersion);
      o.u64(m.fingerprint);
      putEndpoint(o, m.local);
      break;
    case LobbyKind::Registered:
    case LobbyKind::Opened:
      putEndpoint(o, m.seen);
      break;
    case LobbyKind::Code:
    case LobbyKind::JoinCode:
      putCode(o, m.code);
      break;
    case LobbyKind::Matched:
      o.u32(m.match);
      o.u8(m.host ? 1 : 0);
      putEndpoint(o, m.seen);
      putEndpoint(o, m.peerLocal);
      o.u32(m.token);
      o.u16(m.punchInMs);
      break;
    case LobbyKind::Direct:
    case LobbyKind::Relay:
    case LobbyKind::Watch:
      o.u32(m.match);
      break;
    case LobbyKind::Watchers:
      o.u16(m.total);
      // In memory `first` is 16 bits and shared with the list messages; here it is a flag and
      // travels as one byte.
      o.u8(m.first != 0 ? 1 : 0);
      break;
    case LobbyKind::Stream:
      // The kind byte and this length are the 3 bytes that kMaxStreamPayload leaves room for: 512
      // - 3 = 509.
      o.u16(uint16_t(m.payload.size()));
      o.out.insert(o.out.end(), m.payload.begin(), m.payload.end());
      break;
    case LobbyKind::ListMatches:
      o.u16(m.first);
      break;
    case LobbyKind::Matches:
      o.u16(m.first);
      o.u16(m.total);
      o.u8(uint8_t(m.matches.size()));
      for (const ListedMatch& l : m.matches) {
        o.u32(l.id);
        putEndpoint(o, l.host);
        o.u8(l.relayed ? 1 : 0);
        o.u16(l.ageSeconds);
        o.u16(l.matchVersion);
        o.u64(l.fingerprint);
      }
      break;
    case LobbyKind::Error:
      o.u8(uint8_t(m.error));
      break;
    case LobbyKind::Path:
      o.u8(uint8_t(m.path));
      break;
    case LobbyKind::HostCode:
    case LobbyKind::QuickMatch:
    case LobbyKind::Bye:
      break;
  }
  // A plain return would copy the bytes, because a member of a local object is not moved from
  // implicitly.
  return std::move(o.out);
}

// On false, m may be partly filled and must not be used.
bool DecodeLobbyMessage(const uint8_t* data, size_t size, LobbyMessage& m) {
  // Fields that the kind does not carry are left at their defaults, with nothing kept from an
  // earlier message in the same object.
  m = {};
  if (data == nullptr || size == 0 || size > kMaxLobbyPacketBytes) return false;
  ByteReader in(data, size);
  uint8_t kind = 0, a = 0;
  in.u8(kind);
  m.kind = LobbyKind(kind);
  switch (m.kind) {
    case LobbyKind::Register:
      // Any version is read, so that the lobby can say it speaks another (what follows the
      // version is its own); a port of 0 is none.
      if (!in.u16(m.version)) return false;
      // Returns before the check for leftover bytes, so another version's Register may be of any
      // length within the packet limit. Only `kind` and `version` mean anything then; the lobby
      // compares the version before it reads the rest.
      if (m.version != kLobbyProtocolVersion) return true;
      if (!in.u16(m.matchVersion) || !in.u64(m.fingerprint) || !getEndpoint(in, m.local))
        return false;
      break;
    case LobbyKind::Registered:
      if (!getEndpoint(in, m.seen)) return false;
      break;
    case LobbyKind::Opened:
      if (!getEndpoint(in, m.seen) || NoEndpoint(m.seen)) return false;
      break;
    case LobbyKind::Code:
    case LobbyKind::JoinCode:
      if (!getCode(in, m.code)) return false;
      break;
    case LobbyKind::Matched:
      if (!in.u32(m.match) || !in.u8(a) || a > 1 || !getEndpoint(in, m.seen) ||
          !getEndpoint(in, m.peerLocal) || !in.u32(m.token) || !in.u16(m.punchInMs))
        return false;
      m.host = a == 1;
      // peerLocal is not tested, since the peer may have registered without a local endpoint.
      if (m.match == 0 || m.seen.port == 0 || m.punchInMs > kMaxPunchInMs) return false;
      break;
    case LobbyKind::Direct:
    case LobbyKind::Relay:
    case LobbyKind::Watch:
      // Number 0 stands for no match: the lobby never draws it for one, and clears a game's match
      // to it.
      if (!in.u32(m.match) || m.match == 0) return false;
      break;
    case LobbyKind::Watchers:
      if (!in.u16(m.total) || !in.u8(a) || a > 1) return false;
      m.first = a;
      break;
    case LobbyKind::Stream: {
      uint16_t n = 0;
      // The length must equal what is left of the packet, and is checked before the resize, so a
      // false length never sets the size of the buffer.
      if (!in.u16(n) || n == 0 || n > kMaxStreamPayload || in.left() != n) return false;
      m.payload.resize(n);
      for (uint8_t& b : m.payload) in.u8(b);
      break;
    }
    case LobbyKind::ListMatches:
      if (!in.u16(m.first)) return false;
      break;
    case LobbyKind::Matches: {
      uint8_t count = 0;
      if (!in.u16(m.first) || !in.u16(m.total) || !in.u8(count)) return false;
      // The sum is done in int and cannot wrap at 16 bits. With first 16 and count 4, a total of
      // 20 passes and 19 is refused; an empty page may start at the total itself.
      if (count > kMaxListedMatches || m.first + count > m.total) return false;
      for (uint8_t i = 0; i < count; ++i) {
        ListedMatch l;
        if (!in.u32(l.id) || !getEndpoint(in, l.host) || !in.u8(a) || a > 1 ||
            !in.u16(l.ageSeconds) || !in.u16(l.matchVersion) || !in.u64(l.fingerprint))
          return false;
        if (l.id == 0) return false;
        l.relayed = a == 1;
        m.matches.push_back(l);
      }
      break;
    }
    case LobbyKind::Error:
      // The range test comes before the cast, so a new error needs kLastLobbyError moved along
      // with it or it is refused here.
      if (!in.u8(a) || a == 0 || a > kLastLobbyError) return false;
      m.error = LobbyError(a);
      break;
    case LobbyKind::Path:
      if (!in.u8(a) || a == 0 || a > kLastMatchPath) return false;
      m.path = MatchPath(a);
      break;
    case LobbyKind::HostCode:
    case LobbyKind::QuickMatch:
    case LobbyKind::Bye:
      break;
    default:
      // Kinds with no case end here, such as 17 to 19, which lie unused between Stream and Path.
      return false;
  }
  // Bytes after the last field make the message malformed.
  return in.left() == 0;
}

bool CodeInAlphabet(const MatchCode& code) {
  // Lowercase letters fail too, as the alphabet holds capitals only, and so does a code still
  // filled with zeros.
  for (char l : code)
    if (l == '\0' || std::memchr(kCodeAlphabet, l, kCodeAlphabetSize) == nullptr) return false;
  return true;
}

// "abc-d ef" gives ABCDEF. On false, `code` may already hold some of the letters typed.
bool ParseMatchCode(const std::string& text, MatchCode& code) {
  size_t n = 0;
  // Taken as unsigned because isalpha and toupper are undefined for negative values, which a plain
  // char can have.
  for (unsigned char c : text) {
    if (c == ' ' || c == '-') continue;
    // The count is tested before the write below, so a seventh letter is refused rather than
    // stored past the end of the array.
    if (n == kCodeLetters || !std::isalpha(c)) return false;
    code[n++] = char(std::toupper(c));
  }
  // Too few letters fail here, as do I, L and O, which pass isalpha but are not in the alphabet.
  return n == kCodeLetters && CodeInAlphabet(code);
}

std::string CodeText(const MatchCode& code) {
  // Built from the range because the array has no terminating zero.
  return std::string(code.begin(), code.end());
}
