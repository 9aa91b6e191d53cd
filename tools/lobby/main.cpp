// vantorel-lobby: where players of Vantorel find each other for online play.
#include <arpa/inet.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "netplay/lobby_server.h"

namespace {

// A signal handler may portably write only a volatile sig_atomic_t or a lock-free atomic. Nothing
// sets this back to 0, so a stop request that arrives before the service loop is still seen there.
volatile std::sig_atomic_t stopping = 0;
// Only sets the flag: stdio is not async-signal-safe, so the closing log line is left to main once
// its loop has ended.
void stop(int) {
  stopping = 1;
}

// The ranges and defaults in this text are typed by hand; a changed bound in main or a changed
// default in the settings has to be repeated here.
const char* usage() {
  return "usage: vantorel-lobby [--port PORT] [--bind ADDRESS] [--max-peers N]\n"
         "                      [--peers-per-address N] [--max-relays N]\n"
         "                      [--relays-per-address N] [--relay-kbps N]\n"
         "                      [--code-tries-per-minute N] [--watchers-per-match N]\n"
         "                      [--watchers-per-address N] [--watch-kbps N]\n"
         "                      [--max-ipv6-peers N]\n"
         "       vantorel-lobby --help | --version\n"
         "  --port PORT               UDP port to listen on (default 7734; 0: any free port)\n"
         "  --bind ADDRESS            listen on this IPv4 address only (default: every one,\n"
         "                            IPv6 too on the same port)\n"
         "  --max-peers N             games connected at once, 2 to 32760 (default 4095;\n"
         "                            past 4095, several ENet hosts share the port)\n"
         "  --peers-per-address N     of them from one address, or IPv6 /64 (default 64)\n"
         "  --max-ipv6-peers N        of them over IPv6, each a socket of the lobby's\n"
         "                            (default 1024; 0: IPv4 only)\n"
         "  --max-relays N            matches relayed at once, for players whose routers\n"
         "                            let no direct connection through (default 64; 0: none)\n"
         "  --relays-per-address N    relayed games from one address (default 4)\n"
         "  --relay-kbps N            bandwidth of one relayed match in KiB/s (default 256)\n"
         "  --code-tries-per-minute N codes one address may try a minute (default 10)\n"
         "  --watchers-per-match N    spectators of one match (default 16; 0: none)\n"
         "  --watchers-per-address N  spectators from one address (default 4)\n"
         "  --watch-kbps N            what one spectator is sent in KiB/s (default 16, a\n"
         "                            burst of 16 times that for a match joined late)\n"
         "Logs one event a line (key=value words) to standard error; keeps nothing on disk.\n";
}

// Takes plain decimal digits only, so a sign, a space or an empty word is refused. The
// nine-character cap keeps strtol within even a 32-bit long, which is why overflow is not checked;
// it also refuses "0000000080". out is written before the range test: "70000" for a port leaves
// 70000 in out and gives false, so callers use out only after true.
bool number(const std::string& word, long lo, long hi, long& out) {
  if (word.empty() || word.size() > 9 || word.find_first_not_of("0123456789") != std::string::npos)
    return false;
  out = std::strtol(word.c_str(), nullptr, 10);
  return out >= lo && out <= hi;
}

}  // namespace

// Exit codes: 0 after help, version or a requested stop, 1 when the lobby cannot start, 2 for bad
// arguments. An option given twice keeps its last value.
int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  LobbySettings settings;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Help and version stand before the value check because they take none. They act when the loop
    // reaches them, so a bad option further left still ends in exit code 2.
    if (a == "--help" || a == "-h") {
      std::fputs(usage(), stdout);
      return 0;
    }
    if (a == "--version") {
      std::printf("vantorel-lobby %s (lobby protocol %u)\n", VANTOREL_VERSION,
                  unsigned(kLobbyProtocolVersion));
      return 0;
    }
    // Gives back the exit code, so a branch can report and leave main in one statement.
    auto bad = [&](const std::string& why) {
      std::fprintf(stderr, "vantorel-lobby: %s\n%s", why.c_str(), usage());
      return 2;
    };
    // The last word cannot have a value after it. This list only picks the message: "--port" at
    // the end needs a value, "--prot" is unknown. A new option belongs both here and in the chain
    // below.
    if (i + 1 >= args.size()) {
      // Every option of the lobby takes a value: a known one without it is named as such.
      static const char* const options[] = {
          "--port", "--bind", "--max-peers", "--max-ipv6-peers", "--peers-per-address",
          "--max-relays", "--relays-per-address", "--relay-kbps", "--code-tries-per-minute",
          "--watchers-per-match", "--watchers-per-address", "--watch-kbps"};
      const bool known = std::find(std::begin(options), std::end(options), a) != std::end(options);
      return bad(known ? a + " needs a value"
                                                : "unknown argument \"" + a + "\"");
    }
    // Steps over the value, so the loop's own increment lands on the next option. The value may
    // look like an option: in "--port --help", "--help" is read as the port and refused.
    const std::string& v = args[++i];
    long n = 0;
    if (a == "--port") {
      if (!number(v, 0, 65535, n)) return bad("--port: give a port from 0 to 65535");
      settings.port = uint16_t(n);
    } else if (a == "--bind") {
      in_addr address{};
      if (inet_pton(AF_INET, v.c_str(), &address) != 1)
        return bad("--bind: give a dotted IPv4 address");
      settings.bindIp = ntohl(address.s_addr);
    } else if (a == "--max-peers") {
      if (!number(v, 2, long(kMaxLobbyPeers), n))
        return bad("--max-peers: give a number from 2 to " + std::to_string(kMaxLobbyPeers));
      settings.maxPeers = size_t(n);
    } else if (a == "--max-ipv6-peers") {
      if (!number(v, 0, long(kMaxLobbyPeers), n))
        return bad("--max-ipv6-peers: give a number from 0 to " + std::to_string(kMaxLobbyPeers));
      settings.maxIpv6Peers = size_t(n);
    } else if (a == "--peers-per-address") {
      if (!number(v, 1, 4095, n)) return bad("--peers-per-address: give a number from 1 to 4095");
      settings.peersPerAddress = size_t(n);
    } else if (a == "--max-relays") {
      if (!number(v, 0, 2047, n)) return bad("--max-relays: give a number from 0 to 2047");
      settings.maxRelays = size_t(n);
    } else if (a == "--relays-per-address") {
      if (!number(v, 1, 4095, n)) return bad("--relays-per-address: give a number from 1 to 4095");
      settings.relaysPerAddress = size_t(n);
    } else if (a == "--relay-kbps") {
      if (!number(v, 1, 1000000, n)) return bad("--relay-kbps: give a number from 1 to 1000000");
      // KiB to bytes: the largest value, 1000000, gives 1024000000, which fits 32 bits.
      settings.relayBytesPerSecond = uint32_t(n) * 1024;
    } else if (a == "--watchers-per-match") {
      if (!number(v, 0, 4095, n)) return bad("--watchers-per-match: give a number from 0 to 4095");
      settings.watchersPerMatch = size_t(n);
    } else if (a == "--watchers-per-address") {
      if (!number(v, 1, 4095, n))
        return bad("--watchers-per-address: give a number from 1 to 4095");
      settings.watchersPerAddress = size_t(n);
    } else if (a == "--watch-kbps") {
      if (!number(v, 1, 100000, n)) return bad("--watch-kbps: give a number from 1 to 100000");
      settings.watchBytesPerSecond = uint32_t(n) * 1024;
      // The burst follows the rate: 16 gives 16384 bytes a second and a burst of 262144. The limit
      // of 100000 gives 1638400000; a limit above 262143 would let this product wrap around 32
      // bits.
      settings.watchBurstBytes = uint32_t(n) * 1024 * 16;
    } else if (a == "--code-tries-per-minute") {
      if (!number(v, 1, 100000, n))
        return bad("--code-tries-per-minute: give a number from 1 to 100000");
      settings.codeTriesPerMinute = uint32_t(n);
    } else {
      return bad("unknown argument \"" + a + "\"");
    }
  }
  // Set before the lobby starts, so a signal during start-up is remembered and the loop ends
  // without a pass.
  std::signal(SIGINT, stop);
  std::signal(SIGTERM, stop);
  LobbyServer lobby;
  std::string error;
  if (!lobby.Start(settings, error)) {
    std::fprintf(stderr, "vantorel-lobby: %s\n", error.c_str());
    return 1;
  }
  while (stopping == 0) lobby.Service(50);
  // The flag is tested between Service calls, so the counts are read with no call in progress and
  // before the lobby is destroyed on return.
  const LobbyCounts c = lobby.counts();
  std::fprintf(stderr,
               "lobby event=stopping clients=%zu matches=%zu relays=%zu dropped=%llu "
               "rate_limited=%llu relayed_packets=%llu relay_dropped=%llu\n",
               c.clients, c.matches, c.relays, (unsigned long long)c.dropped,
               (unsigned long long)c.rateLimited, (unsigned long long)c.relayedPackets,
               (unsigned long long)c.relayDropped);
  return 0;
}
