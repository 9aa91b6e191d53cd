// The lobby under load on 127.0.0.1, run in a child process of its own pinned to one core:
// the memory a waiting game costs it, how many games it registers and pairs a second, and what
// the relay adds to a packet's trip.
#include <benchmark/benchmark.h>
#include <enet/enet.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "netplay/lobby_protocol.h"
#include "netplay/lobby_server.h"

namespace {

using Clock = std::chrono::steady_clock;

// A lobby in a child process; its port, its resident memory and processor time read from /proc.
struct LobbyProcess {
  pid_t pid = -1;
  uint16_t port = 0;
  explicit LobbyProcess(size_t maxRelays = 64) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return;
    pid = fork();
    if (pid == 0) {
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(0, &one);
      sched_setaffinity(0, sizeof one, &one);
      LobbySettings s;
      s.port = 0;
      s.bindIp = 0x7F000001;
      s.log = getenv("LOBBY_BENCH_LOG") ? stderr : nullptr;
      s.maxPeers = 4 * 4095;  // four ENet hosts on the port
      s.peersPerAddress = s.maxPeers;
      s.registrationsPerMinute = 1000000;
      s.maxRelays = maxRelays;
      s.relayBytesPerSecond = 64 * 1024 * 1024;
      LobbyServer lobby;
      std::string error;
      uint16_t p = lobby.Start(s, error) ? lobby.port() : 0;
      if (write(pipeEnds[1], &p, sizeof p) != sizeof p) _exit(1);
      for (;;) lobby.Service(1);
    }
    close(pipeEnds[1]);
    if (read(pipeEnds[0], &port, sizeof port) != sizeof port) port = 0;
    close(pipeEnds[0]);
  }
  ~LobbyProcess() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  double residentMb() const {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
  }
  double cpuSeconds() const {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    const size_t close = text.rfind(')');
    std::vector<std::string> fields;
    size_t at = close + 2;
    while (at < text.size() && fields.size() < 15) {
      const size_t end = text.find(' ', at);
      fields.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    return fields.size() < 13
               ? 0
               : (std::stod(fields[11]) + std::stod(fields[12])) / double(sysconf(_SC_CLK_TCK));
  }
};

// Many games, each its own connection to the lobby: peers of a few client hosts (ENet's most
// is 4095 peers a host).
struct Games {
  // A few hundred a host: the kernel spreads the lobby's games over its hosts by their
  // addresses and ports, and all of one client host's have the same.
  static constexpr size_t kPerHost = 100;
  std::vector<ENetHost*> hosts;
  std::vector<ENetPeer*> peers;
  std::vector<std::vector<LobbyMessage>> heard;
  Games(size_t n, uint16_t port) {
    for (size_t i = 0; i < n; i += kPerHost)
      hosts.push_back(enet_host_create(nullptr, std::min(kPerHost, n - i), kLobbyChannels, 0, 0));
    enet_address_set_host_ip(&lobby, "127.0.0.1");
    lobby.port = port;
    wanted = n;
    heard.resize(n);
  }
  ~Games() {
    for (ENetHost* h : hosts) enet_host_destroy(h);
  }
  // Games arrive in waves of a few hundred, not all in one millisecond.
  ENetAddress lobby;
  size_t wanted = 0;
  Clock::time_point lastWave;
  void arrive() {
    if (peers.size() == wanted || Clock::now() - lastWave < std::chrono::milliseconds(20)) return;
    lastWave = Clock::now();
    for (size_t i = 0; i < 200 && peers.size() < wanted; ++i) {
      peers.push_back(enet_host_connect(hosts[peers.size() / kPerHost], &lobby, kLobbyChannels, 0));
      peers.back()->data = reinterpret_cast<void*>(peers.size() - 1);
    }
  }
  size_t connected = 0;
  bool sameContent = true;  // false: each game its own content, so that none pair
  size_t index(ENetPeer* p) const { return reinterpret_cast<size_t>(p->data); }
  void send(size_t i, const LobbyMessage& m, uint8_t channel = kLobbyChannel,
            uint32_t flags = ENET_PACKET_FLAG_RELIABLE) {
    const std::vector<uint8_t> bytes = EncodeLobbyMessage(m);
    ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), flags);
    if (enet_peer_send(peers[i], channel, p) != 0) enet_packet_destroy(p);
  }
  // Services until done() or the time runs out.
  template <typename Done>
  bool until(Done done, int ms, const std::function<void(size_t, const LobbyMessage&)>& on) {
    ENetEvent e;
    for (const auto end = Clock::now() + std::chrono::milliseconds(ms); Clock::now() < end;) {
      arrive();
      for (ENetHost* host : hosts)
        while (enet_host_service(host, &e, hosts.size() == 1 ? 1 : 0) > 0) {
          if (e.type == ENET_EVENT_TYPE_CONNECT) {
            ++connected;
            LobbyMessage reg;
            reg.kind = LobbyKind::Register;
            reg.matchVersion = 5;
            reg.fingerprint = sameContent ? 1 : index(e.peer);
            send(index(e.peer), reg);
          }
          if (e.type != ENET_EVENT_TYPE_RECEIVE) continue;
          LobbyMessage m;
          if (DecodeLobbyMessage(e.packet->data, e.packet->dataLength, m)) on(index(e.peer), m);
          enet_packet_destroy(e.packet);
        }
      if (done()) return true;
    }
    return done();
  }
};

// Games that register and wait for a quick match nobody else fits (each its own content).
void BM_LobbyWaitingGames(benchmark::State& state) {
  const size_t n = size_t(state.range(0));
  for (auto _ : state) {
    LobbyProcess lobby;
    if (lobby.port == 0) {
      state.SkipWithError("the lobby did not start");
      return;
    }
    usleep(100000);
    const double idleMb = lobby.residentMb();
    Games games(n, lobby.port);
    games.sameContent = false;
    size_t waiting = 0;
    const bool all = games.until([&] { return waiting == n; }, 60000,
                                 [&](size_t i, const LobbyMessage& m) {
                                   if (m.kind != LobbyKind::Registered) return;
                                   LobbyMessage quick;
                                   quick.kind = LobbyKind::QuickMatch;
                                   games.send(i, quick);
                                   ++waiting;
                                 });
    games.until([] { return false; }, 500, [](size_t, const LobbyMessage&) {});
    if (!all) state.SkipWithError("not every game registered");
    const double loadedMb = lobby.residentMb();
    state.counters["idle_MB"] = idleMb;
    state.counters["loaded_MB"] = loadedMb;
    state.counters["KB_per_waiting_game"] = (loadedMb - idleMb) * 1024.0 / double(n);
  }
}
BENCHMARK(BM_LobbyWaitingGames)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);

// Games that connect, register and are paired by quick match two by two: the lobby's messages
// (two in and two out a game) per second of its processor time.
void BM_LobbyRegisterAndPair(benchmark::State& state) {
  const size_t n = size_t(state.range(0));
  for (auto _ : state) {
    LobbyProcess lobby;
    usleep(100000);
    const double cpu0 = lobby.cpuSeconds();
    const auto t0 = Clock::now();
    Games games(n, lobby.port);
    size_t matched = 0;
    games.until([&] { return matched == n; }, 60000,
                [&](size_t i, const LobbyMessage& m) {
                  if (m.kind == LobbyKind::Registered) {
                    LobbyMessage quick;
                    quick.kind = LobbyKind::QuickMatch;
                    games.send(i, quick);
                  }
                  if (m.kind == LobbyKind::Matched) ++matched;
                });
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    const double cpu = lobby.cpuSeconds() - cpu0;
    if (matched != n) state.SkipWithError("not every game was paired");
    // ENet's own connection handshake is in the processor time too.
    state.counters["messages_per_cpu_s"] = double(4 * n) / std::max(cpu, 1e-3);
    state.counters["games_paired_per_s"] = double(n) / wall;
    state.counters["lobby_cpu_s"] = cpu;
  }
}
BENCHMARK(BM_LobbyRegisterAndPair)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);

// One packet's round trip between two games, through the lobby's relay and over a direct
// connection: what the relay adds to each one-way trip is half the difference.
void BM_LobbyRelayAddedLatency(benchmark::State& state) {
  LobbyProcess lobby;
  usleep(100000);
  Games games(2, lobby.port);
  games.arrive();
  // Both register with the same content and meet by quick match; the second asks the relay.
  uint32_t match = 0;
  size_t relayed = 0;
  games.until([&] { return relayed == 2; }, 5000,
              [&](size_t i, const LobbyMessage& m) {
                if (m.kind == LobbyKind::Registered) {
                  LobbyMessage quick;
                  quick.kind = LobbyKind::QuickMatch;
                  games.send(i, quick);
                }
                if (m.kind == LobbyKind::Matched && i == 1) {
                  match = m.match;
                  LobbyMessage relay;
                  relay.kind = LobbyKind::Relay;
                  relay.match = match;
                  games.send(i, relay);
                }
                if (m.kind == LobbyKind::Relay) ++relayed;
              });
  if (relayed != 2) {
    state.SkipWithError("the relay did not start");
    return;
  }
  // A direct pair of hosts for the comparison.
  ENetAddress any;
  any.host = ENET_HOST_ANY;
  any.port = 0;
  ENetHost* a = enet_host_create(&any, 1, 2, 0, 0);
  ENetHost* b = enet_host_create(nullptr, 1, 2, 0, 0);
  ENetAddress to;
  enet_address_set_host_ip(&to, "127.0.0.1");
  to.port = a->address.port;
  ENetPeer* ab = enet_host_connect(b, &to, 2, 0);
  ENetPeer* ba = nullptr;
  ENetEvent e;
  for (int i = 0; i < 2000 && (ba == nullptr || ab->state != ENET_PEER_STATE_CONNECTED); ++i) {
    if (enet_host_service(a, &e, 1) > 0 && e.type == ENET_EVENT_TYPE_CONNECT) ba = e.peer;
    enet_host_service(b, &e, 0);
  }
  // Sends a packet from one end and waits for it to come back from the other end (the two
  // ends may be peers of one host).
  auto roundTrip = [&](ENetHost* from, ENetPeer* fromPeer, ENetHost* echo, ENetPeer* echoPeer) {
    const uint8_t bytes[32] = {5};
    const auto t0 = Clock::now();
    enet_peer_send(fromPeer, 1,
                   enet_packet_create(bytes, sizeof bytes, ENET_PACKET_FLAG_UNSEQUENCED));
    enet_host_flush(from);
    bool back = false;
    auto serve = [&](ENetHost* h) {
      while (!back && enet_host_service(h, &e, 0) > 0) {
        if (e.type != ENET_EVENT_TYPE_RECEIVE) continue;
        if (e.peer == echoPeer) {
          enet_peer_send(echoPeer, 1, e.packet);
          enet_host_flush(h);
        } else {
          enet_packet_destroy(e.packet);
          back = e.peer == fromPeer;
        }
      }
    };
    while (!back && Clock::now() - t0 < std::chrono::seconds(1)) {
      serve(echo);
      if (from != echo) serve(from);
    }
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
  };
  double relayUs = 0, directUs = 0;
  int64_t trips = 0;
  for (auto _ : state) {
    relayUs += roundTrip(games.hosts[0], games.peers[0], games.hosts[0], games.peers[1]);
    directUs += roundTrip(b, ab, a, ba);
    ++trips;
  }
  enet_host_destroy(a);
  enet_host_destroy(b);
  state.counters["relay_round_trip_us"] = relayUs / double(trips);
  state.counters["direct_round_trip_us"] = directUs / double(trips);
  state.counters["relay_adds_one_way_us"] = (relayUs - directUs) / double(trips) / 2.0;
}
BENCHMARK(BM_LobbyRelayAddedLatency)->Iterations(2000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (enet_initialize() != 0) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  enet_deinitialize();
  return 0;
}
