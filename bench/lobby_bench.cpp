// The lobby under load on 127.0.0.1, run in a child process of its own pinned to one core:
// the memory and processor time a waiting game costs it, how many games it registers and pairs
// a second, what the relay adds to a packet's trip, and how many relayed matches it carries.
#include <benchmark/benchmark.h>
#include <enet/enet.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "netplay/lobby_protocol.h"
#include "netplay/lobby_server.h"
#include "netplay/packets.h"
#include "netplay/rollback.h"
#include "shell/frame_pacing.h"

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
      s.relaysPerAddress = s.maxPeers;  // every game is on 127.0.0.1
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
  // Serves a host, waiting up to waitMs: a game that connects registers, and each packet it
  // receives goes to on(game, its channel, the packet).
  void serve(ENetHost* host, uint32_t waitMs,
             const std::function<void(size_t, uint8_t, const ENetPacket&)>& on) {
    ENetEvent e;
    while (enet_host_service(host, &e, waitMs) > 0) {
      if (e.type == ENET_EVENT_TYPE_CONNECT) {
        ++connected;
        LobbyMessage reg;
        reg.kind = LobbyKind::Register;
        reg.matchVersion = 5;
        reg.fingerprint = sameContent ? 1 : index(e.peer);
        send(index(e.peer), reg);
      }
      if (e.type != ENET_EVENT_TYPE_RECEIVE) continue;
      on(index(e.peer), e.channelID, *e.packet);
      enet_packet_destroy(e.packet);
    }
  }
  // Services until done() or the time runs out; on() hears the lobby's messages.
  template <typename Done>
  bool until(Done done, int ms, const std::function<void(size_t, const LobbyMessage&)>& on) {
    for (const auto end = Clock::now() + std::chrono::milliseconds(ms); Clock::now() < end;) {
      arrive();
      for (ENetHost* host : hosts)
        serve(host, hosts.size() == 1 ? 1 : 0, [&](size_t i, uint8_t, const ENetPacket& p) {
          LobbyMessage m;
          if (DecodeLobbyMessage(p.data, p.dataLength, m)) on(i, m);
        });
      if (done()) return true;
    }
    return done();
  }
  // What the games' hosts sent to the lobby (in) and heard from it (out) since the last call:
  // ENet's datagrams as the hosts count them, each with 28 bytes of IPv4 and UDP headers.
  struct Traffic {
    uint64_t inBytes = 0, outBytes = 0, inDatagrams = 0, outDatagrams = 0;
  };
  Traffic takeTraffic() {
    constexpr uint64_t kIpUdpBytes = 28;
    Traffic t;
    for (ENetHost* h : hosts) {
      t.inBytes += h->totalSentData + kIpUdpBytes * h->totalSentPackets;
      t.outBytes += h->totalReceivedData + kIpUdpBytes * h->totalReceivedPackets;
      t.inDatagrams += h->totalSentPackets;
      t.outDatagrams += h->totalReceivedPackets;
      h->totalSentData = h->totalReceivedData = h->totalSentPackets = h->totalReceivedPackets = 0;
    }
    return t;
  }
  // Every game registers and asks for a quick match (all with the same content, so they pair two
  // by two), and each pair asks the relay: each game's opponent, or none when the lobby did not
  // relay them all within ms.
  std::vector<size_t> relayedPairs(int ms) {
    std::vector<size_t> opponent(wanted, SIZE_MAX);
    std::unordered_map<uint32_t, size_t> firstOf;  // a match's first game told it is Matched
    size_t relayed = 0;
    until([&] { return relayed == wanted; }, ms,
          [&](size_t i, const LobbyMessage& m) {
            if (m.kind == LobbyKind::Registered) {
              LobbyMessage quick;
              quick.kind = LobbyKind::QuickMatch;
              send(i, quick);
            }
            if (m.kind == LobbyKind::Matched) {
              if (const auto first = firstOf.find(m.match); first != firstOf.end()) {
                opponent[i] = first->second;
                opponent[first->second] = i;
              } else {
                firstOf[m.match] = i;
              }
              LobbyMessage relay;  // the second of a pair to ask is told nothing more
              relay.kind = LobbyKind::Relay;
              relay.match = m.match;
              send(i, relay);
            }
            if (m.kind == LobbyKind::Relay) ++relayed;
          });
    if (relayed != wanted) opponent.clear();
    return opponent;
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
    // Waiting costs the lobby ENet's pings and their acknowledgements, each way every 500 ms.
    const double cpu0 = lobby.cpuSeconds();
    games.takeTraffic();
    games.until([] { return false; }, 2000, [](size_t, const LobbyMessage&) {});
    const Games::Traffic t = games.takeTraffic();
    const double gameSeconds = 2.0 * double(n);
    state.counters["lobby_us_per_waiting_game_s"] = (lobby.cpuSeconds() - cpu0) * 1e6 / gameSeconds;
    state.counters["lobby_in_B_per_waiting_game_s"] = double(t.inBytes) / gameSeconds;
    state.counters["lobby_out_B_per_waiting_game_s"] = double(t.outBytes) / gameSeconds;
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
  if (games.relayedPairs(5000).empty()) {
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

// What a group of relayed games sent and heard over the measured seconds.
struct RelayedPlay {
  uint64_t inputsSent = 0, inputsHeard = 0;  // Inputs packets
  uint64_t othersSent = 0, othersHeard = 0;  // Checks and heartbeats, over the whole run
  uint64_t othersMeasured = 0;               // of them sent in the measured seconds
  uint64_t lateFrames = 0;                   // frames this thread sent over 2 ms late
  Games::Traffic traffic;                    // with the lobby
  size_t inputsBytes = 0;                    // an Inputs message
  std::vector<float> tripUs;                 // each Inputs packet's, game to game
};

constexpr auto kFrame = std::chrono::milliseconds(kFrameMs);
constexpr auto kWarmUp = std::chrono::seconds(1);
constexpr auto kMeasured = std::chrono::seconds(5);

// Relayed games playing, paired within the group, from start to a half second after the
// measured seconds: every 14 ms frame each sends an unsequenced Inputs packet with its run of
// unacknowledged inputs (the encoder's own bytes), a reliable Check every
// Rollback::kCheckpointEvery frames and an unsequenced heartbeat every 250 ms, each in a
// datagram of its own as the game's link flushes at every send. The games' frames are spread
// over the 14 ms, as real machines' are.
void PlayRelayed(Games& g, const std::vector<size_t>& opponent, uint32_t run,
                 Clock::time_point start, RelayedPlay& out) {
  constexpr uint32_t kBeatFrames = 250 / kFrameMs;
  constexpr size_t kStamps = 256;  // send times of a game's last frames
  const size_t games = g.peers.size();
  struct Side {
    Clock::time_point due;
    uint32_t frame = 0;  // frames sent
    Clock::time_point sent[kStamps];
    bool counted[kStamps] = {};  // sent in the measured seconds
  };
  std::vector<Side> sides(games);
  for (size_t i = 0; i < games; ++i) sides[i].due = start + kFrame * i / games;
  const auto measureFrom = start + kWarmUp, measureTo = measureFrom + kMeasured;
  const auto drainTo = measureTo + std::chrono::milliseconds(500);
  bool measuring = false, measured = false;
  out.tripUs.reserve(games * 1000 * 6 / kFrameMs);
  auto sendTo = [&](size_t i, const Message& m, bool reliable) {
    const std::vector<uint8_t> bytes = EncodeMessage(m);
    ENetPacket* p =
        enet_packet_create(bytes.data(), bytes.size(),
                           reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
    if (enet_peer_send(g.peers[i], reliable ? 0 : 1, p) != 0) enet_packet_destroy(p);
    return bytes.size();
  };
  // What came: an Inputs packet's newest frame says when its sender sent it.
  auto heard = [&](size_t i, uint8_t channel, const ENetPacket& p) {
    Message m;
    if (channel == kLobbyChannel || !DecodeMessage(p.data, p.dataLength, m)) return;
    if (m.kind != MessageKind::Inputs) {
      ++out.othersHeard;
      return;
    }
    const uint32_t newest = m.firstFrame + uint32_t(m.inputs.size()) - 1;
    const Side& from = sides[opponent[i]];
    if (!from.counted[newest % kStamps]) return;
    ++out.inputsHeard;
    out.tripUs.push_back(
        float(std::chrono::duration<double, std::micro>(Clock::now() - from.sent[newest % kStamps])
                  .count()));
  };
  std::vector<pollfd> sockets;
  for (ENetHost* h : g.hosts) sockets.push_back({h->socket, POLLIN, 0});
  std::vector<Clock::time_point> served(g.hosts.size(), start);
  std::this_thread::sleep_until(start);
  for (auto now = Clock::now(); now < drainTo; now = Clock::now()) {
    if (!measuring && now >= measureFrom) {
      measuring = true;
      g.takeTraffic();
    }
    if (measuring && !measured && now >= measureTo) {
      measured = true;
      out.traffic = g.takeTraffic();
    }
    std::vector<size_t> due;
    for (size_t i = 0; i < games && now < measureTo; ++i) {
      Side& s = sides[i];
      if (s.due > now) continue;
      if (now - s.due > std::chrono::milliseconds(2)) ++out.lateFrames;
      s.due += kFrame;
      const uint32_t f = s.frame++;
      Message inputs;
      inputs.kind = MessageKind::Inputs;
      inputs.firstFrame = f + 1 >= run ? f + 1 - run : 0;
      for (uint32_t k = inputs.firstFrame; k <= f; ++k) {
        SideInput held = IdleInput();
        held.keys = uint16_t(k / 8 % 4);
        inputs.inputs.push_back(held);
      }
      inputs.ack = f > run ? f - run : 0;
      s.sent[f % kStamps] = now;
      s.counted[f % kStamps] = now >= measureFrom;
      out.inputsBytes = sendTo(i, inputs, false);
      out.inputsSent += now >= measureFrom;
      due.push_back(i);
    }
    // Only the hosts of games that sent (ENet's flush visits each of a host's peers).
    std::vector<bool> touched(g.hosts.size());
    for (const size_t i : due) touched[i / Games::kPerHost] = true;
    auto flush = [&] {
      for (size_t h = 0; h < g.hosts.size(); ++h)
        if (touched[h]) enet_host_flush(g.hosts[h]);
    };
    flush();
    for (const size_t i : due) {
      const uint32_t f = sides[i].frame;
      Message other;
      auto sendOther = [&](bool reliable) {
        sendTo(i, other, reliable);
        ++out.othersSent;
        out.othersMeasured += now >= measureFrom;
      };
      if (f % Rollback::kCheckpointEvery == 0) {
        other.kind = MessageKind::Check;
        other.frame = f;
        other.crc = f * 2654435761u;
        sendOther(true);
      }
      if (f % kBeatFrames == 0) {
        other = {};
        other.kind = MessageKind::Pick;
        other.character = 255;
        sendOther(false);
      }
    }
    flush();
    // Until the next frame falls due or something comes; the hosts with something to read are
    // served, and each at least every frame for ENet's own timers.
    auto next = drainTo;
    for (const Side& s : sides) next = std::min(next, s.due);
    const auto wait = std::chrono::duration_cast<std::chrono::microseconds>(next - Clock::now());
    const timespec t{0, long(std::clamp<int64_t>(wait.count(), 0, 5000)) * 1000};
    ppoll(sockets.data(), nfds_t(sockets.size()), &t, nullptr);
    for (size_t h = 0; h < g.hosts.size(); ++h)
      if ((sockets[h].revents & POLLIN) != 0 || Clock::now() - served[h] > kFrame) {
        served[h] = Clock::now();
        g.serve(g.hosts[h], 0, heard);
      }
  }
}

// N relayed matches at once (the lobby's --max-relays raised to N), in groups of up to 128
// played by a thread each, off the lobby's core. Measured over five seconds after one of play:
// the lobby's processor time a relayed packet and a match-second, the bytes into and out of the
// lobby a match-second (ENet's datagrams as the games' hosts count them, each with 28 bytes of
// IPv4 and UDP headers), packets lost, and each Inputs packet's trip from one game through the
// lobby to the other (the games' own threads' delays in it).
void BM_LobbyRelayedMatches(benchmark::State& state) {
  const size_t n = size_t(state.range(0));
  const uint32_t run = uint32_t(state.range(1));  // inputs each Inputs packet carries
  constexpr size_t kGroupMatches = 128;
  for (auto _ : state) {
    cpu_set_t mine, others;
    sched_getaffinity(0, sizeof mine, &mine);
    others = mine;
    CPU_CLR(0, &others);
    sched_setaffinity(0, sizeof others, &others);
    LobbyProcess lobby(n);
    usleep(100000);
    const double idleMb = lobby.residentMb();
    // One group after another, so that quick match pairs each group's games among themselves.
    std::vector<std::unique_ptr<Games>> groups;
    std::vector<std::vector<size_t>> opponents;
    for (size_t m = 0; m < n && (opponents.empty() || !opponents.back().empty());
         m += kGroupMatches) {
      groups.push_back(std::make_unique<Games>(2 * std::min(kGroupMatches, n - m), lobby.port));
      opponents.push_back(groups.back()->relayedPairs(30000));
    }
    if (opponents.back().empty()) {
      sched_setaffinity(0, sizeof mine, &mine);
      state.SkipWithError("not every pair was relayed");
      return;
    }
    const auto start = Clock::now() + std::chrono::milliseconds(50);
    std::vector<RelayedPlay> plays(groups.size());
    std::vector<std::thread> threads;
    for (size_t k = 0; k < groups.size(); ++k)
      threads.emplace_back(PlayRelayed, std::ref(*groups[k]), std::cref(opponents[k]), run, start,
                           std::ref(plays[k]));
    std::this_thread::sleep_until(start + kWarmUp);
    const double cpu0 = lobby.cpuSeconds();
    std::this_thread::sleep_until(start + kWarmUp + kMeasured);
    const double cpu = lobby.cpuSeconds() - cpu0;
    state.counters["lobby_added_MB"] = lobby.residentMb() - idleMb;
    for (std::thread& t : threads) t.join();
    sched_setaffinity(0, sizeof mine, &mine);
    RelayedPlay all;
    for (RelayedPlay& p : plays) {
      all.inputsSent += p.inputsSent;
      all.inputsHeard += p.inputsHeard;
      all.othersSent += p.othersSent;
      all.othersHeard += p.othersHeard;
      all.othersMeasured += p.othersMeasured;
      all.lateFrames += p.lateFrames;
      all.traffic.inBytes += p.traffic.inBytes;
      all.traffic.outBytes += p.traffic.outBytes;
      all.traffic.inDatagrams += p.traffic.inDatagrams;
      all.inputsBytes = p.inputsBytes;
      all.tripUs.insert(all.tripUs.end(), p.tripUs.begin(), p.tripUs.end());
    }
    const double seconds = std::chrono::duration<double>(kMeasured).count();
    const double matchSeconds = double(n) * seconds;
    std::sort(all.tripUs.begin(), all.tripUs.end());
    auto percentile = [&](double q) {
      return all.tripUs.empty() ? 0.0
                                : double(all.tripUs[size_t(q * double(all.tripUs.size() - 1))]);
    };
    state.counters["lobby_cpu_s"] = cpu;
    state.counters["lobby_core_share"] = cpu / seconds;
    state.counters["lobby_us_per_packet"] =
        cpu * 1e6 / std::max(double(all.inputsSent + all.othersMeasured), 1.0);
    state.counters["lobby_us_per_match_s"] = cpu * 1e6 / matchSeconds;
    state.counters["inputs_packet_B"] = double(all.inputsBytes);
    state.counters["lobby_in_B_per_match_s"] = double(all.traffic.inBytes) / matchSeconds;
    state.counters["lobby_out_B_per_match_s"] = double(all.traffic.outBytes) / matchSeconds;
    state.counters["datagrams_in_per_match_s"] = double(all.traffic.inDatagrams) / matchSeconds;
    state.counters["inputs_lost"] = double(all.inputsSent - all.inputsHeard);
    state.counters["others_lost"] = double(all.othersSent) - double(all.othersHeard);
    state.counters["trip_p50_us"] = percentile(0.5);
    state.counters["trip_p99_us"] = percentile(0.99);
    state.counters["trip_max_us"] = percentile(1.0);
    state.counters["bench_late_frames"] = double(all.lateFrames);
  }
}
BENCHMARK(BM_LobbyRelayedMatches)
    ->Args({16, 6})
    ->Args({64, 6})
    ->Args({256, 6})
    ->Args({512, 6})
    ->Args({768, 6})
    ->Args({1024, 6})
    ->Args({1536, 6})
    ->Args({2047, 6})
    ->Args({256, 24})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  if (enet_initialize() != 0) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  enet_deinitialize();
  return 0;
}
