// One online match between two machines: the handshake (protocol version, content fingerprint,
// and when the fingerprints differ, which files differ; optional shared key, the host's seed),
// the picks of each round, and the battles, run with
// rollback over the link. It is driven a frame at a time by its owner (the screens, or a test)
// and never blocks for longer than the wait it is given.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "netplay/enet_link.h"
#include "netplay/frame_sync.h"
#include "netplay/packets.h"
#include "netplay/peer_budget.h"
#include "netplay/rollback.h"
#include "netplay/watch_stream.h"

// The handshake's waits: a joiner silent this long in it is gone (and the host's wait for the
// joiner's differences).
constexpr uint32_t kPeerTimeoutMs = 3000;
constexpr uint32_t kConnectAnswerMs = 3000;  // a host that has not answered a join by then: none
// A peer silent this long interrupts the match (the battle holds); silent for kPeerLostMs more,
// the connection is lost and the match ends.
constexpr uint32_t kPeerInterruptMs = 750;
constexpr uint32_t kPeerLostMs = 5000;
// The input delay, unless given: the host measures the round trip to the joiner it accepts
// with kRoundTripPings pings, one after another, for at most kRoundTripMeasureMs, and tells the
// joiner the delay its median calls for.
constexpr int32_t kChooseDelay = -1;  // MatchConfig::delay: chosen from the round trip
constexpr int32_t kMinChosenDelay = 1;
constexpr int32_t kMaxChosenDelay = 4;
constexpr int32_t kRoundTripPings = 5;
constexpr uint32_t kRoundTripMeasureMs = 1500;
// The frames a one-way trip (half the round trip) lasts, rounded up, from kMinChosenDelay to
// kMaxChosenDelay.
int32_t DelayForRoundTrip(uint32_t roundTripMs);
constexpr const char* kConnectionLost = "the connection was lost";
constexpr const char* kPeerLeft = "the opponent left the match";

struct MatchConfig {
  bool host = false;
  uint16_t port = kDefaultPort;
  std::string address;  // join: the host's address
  std::string key;      // the match word: both must give the same; empty: none
  // Frames of input delay (--delay), or kChooseDelay. The host's rules: its own when given,
  // otherwise the joiner's when it gave one, otherwise the one the round trip calls for.
  int32_t delay = kDefaultInputDelay;
  uint64_t fingerprint = 0;  // of the content both must share (ManifestDigest of manifest)
  ContentManifest manifest;  // that content, to name what differs when the fingerprints do
  Nonce nonce{};  // joiner: its random number of the match (all zero: drawn at Start); the host
                  // draws one for each joiner
  KeyCost keyCost = kMatchKeyCost;  // the word's stretching (tests: kTestKeyCost)
  uint32_t seed = 0;         // host: the battles' seed
  int64_t date = 0;          // host: its clock
  // join: take the fighter the host chose for this side (headless matches, where the host
  // chooses both); otherwise the host's choice for this side is ignored
  bool followHostPicks = false;
  NetConditions network;  // a simulated bad network, when active
  // A link already open (a match met through a lobby: LobbyClient::TakeLink): the match runs
  // over it instead of listening or connecting, host as told above.
  std::shared_ptr<EnetLink> link;
};

class NetMatch {
 public:
  enum class Phase { Connecting, Handshake, Picking, Battle, Ended };

  NetMatch();
  ~NetMatch();

  // Opens the link (listens, or connects); false with the reason in error. A host hears every
  // joiner until one completes the handshake; the others are refused, saying why, and the host
  // goes on waiting (waitingNote).
  bool Start(const MatchConfig& config, std::string& error);

  // Handles what the network brought, at most waitMs for the first of it; nowMs is the clock.
  void Poll(uint32_t nowMs, uint32_t waitMs = 0);

  Phase phase() const { return phase_; }
  // Why the match ended, for both players to read ("desync at frame 600", "the opponent left").
  const std::string& endMessage() const { return end_; }
  // Host, while it waits: why the last joiner was refused ("refused 10.0.0.2:40000: the match
  // words differ"), and how many were.
  const std::string& waitingNote() const { return note_; }
  uint32_t refusals() const { return refusals_; }
  uint32_t seed() const { return seed_; }
  // The host's clock when the match began (seconds since 1970): both sides' replays carry it.
  int64_t date() const { return date_; }

  // The peer has been silent for kPeerInterruptMs: the battle holds until it is heard again,
  // or the match ends after lostInMs() more.
  bool interrupted() const { return interrupted_; }
  uint32_t lostInMs(uint32_t nowMs) const;
  int32_t interruptions() const { return interruptions_; }  // this match's, so far

  // Picking: this side's fighter for the round; both picks once the peer's has come (a peer's
  // pick for the next round, made while this side is still ending the battle, is kept for it).
  void Pick(int32_t character);
  // Host: chooses both fighters of the round (the joiner takes its side's when it follows).
  void Choose(int32_t left, int32_t right);
  bool Picks(int32_t& left, int32_t& right) const;

  // The battle of the round, from its start (made alike on both machines from the picks and
  // the seed). Frame: this frame's local input; steps at most one frame (none while it waits
  // for the peer); events of the frame stepped. False once the battle is over.
  void BeginBattle(const BattleState& start, Rollback::Step step);
  bool BattleFrame(const SideInput& local, uint32_t nowMs, FrameEvents& events, bool& stepped);
  // After the battle's last frame: true once every frame is confirmed here and the peer has
  // all of this side's inputs (then both record the same frames).
  bool Settled() const;
  // After the battle: tells the peer what this side has of its inputs, once more and reliably
  // (the one sent with the last frame may be stale), and goes back to picking for a rematch.
  void EndBattle();
  const Rollback* rollback() const { return rollback_.get(); }
  // Both sides' true input of every frame from the start for which both are known here (this
  // may run past the frames run so far), for the replay.
  std::vector<FrameInput> ConfirmedInputs() const;
  // The battle's replay: every frame of a battle confirmed to its end; of a battle cut short,
  // the frames both sides surely hold (this side's inputs the peer has acknowledged, the peer's
  // this side has), down to a checkpoint's frame, so that both sides' replays are the same.
  std::vector<FrameInput> ReplayInputs() const;
  // Host: the battle just begun is streamed to the match's spectators (the fighters, the round,
  // and what else its replay's header holds), its confirmed inputs as they come.
  void WatchBattle(int32_t left, int32_t right, int32_t round, const Random& random,
                   const ComputerChoices (&computer)[2]);
  // The spectators as the host's link counts them (all zero on the joiner).
  EnetLink::WatcherCounts watcherCounts() const;
  const WatchStream& watchStream() const { return watch_; }
  // Frames of this side's input the peer has confirmed having.
  uint32_t peerHas() const { return peerAck_; }

  // Between frames of any screen: tells the peer this side is still here (a pick still being
  // made), at most every 250 ms.
  void Heartbeat(uint32_t nowMs);

  // Leaving: says goodbye to the peer and ends the match with the message.
  void Leave(ByeReason why, const std::string& message, uint32_t frame = 0);

  // The network as the players' overlay shows it: the round trip to the peer and the packets
  // lost on the way, as ENet measures them; the battles' input delay in frames.
  uint32_t roundTripMs() const;
  uint32_t packetsLost() const;
  // The match's input delay, as the host decided it (once the handshake is through).
  int32_t delay() const { return delay_; }
  // Host: the round trip it measured in the handshake (0 when the delay was given).
  uint32_t measuredRoundTripMs() const { return measuredMs_; }

  uint32_t dropped() const;  // malformed or changed packets dropped
  uint32_t forged() const;   // of those, packets of a keyed match whose tag did not match
  uint32_t lost() const;     // datagrams the simulated network lost on the way here

  // What this side refused of what the peer sent, beyond malformed packets.
  struct Refused {
    uint32_t overBudget = 0;  // messages past the peer's budget (PeerBudget), dropped
    uint32_t inputs = 0;      // Inputs packets reaching past the prediction window of our frame
    uint32_t checks = 0;      // checksums for no checkpoint, one not yet possible, or a repeat
  };
  const Refused& refused() const { return refused_; }
  // Everything kept here of what the peer sent, counted in elements: it stays within a fixed
  // bound however much the peer sends (the battle's confirmed inputs, which are the replay and
  // grow with the frames this side runs, aside).
  size_t peerHeld() const;
  // Frames this side waited to let the peer catch up (time sync; the rollback's own waits for
  // the prediction window aside).
  int32_t syncWaits() const { return sync_.waits(); }

 private:
  // Host: a joiner in the handshake, not yet the match's.
  struct Candidate {
    uint32_t peer = 0;
    Nonce nonce{};      // the joiner's
    Nonce hostNonce{};  // this side's for this joiner, so that nothing of another's handshake
                        // can be played again
    bool comparing = false;            // other content: its differences are awaited
    std::vector<Message> differences;  // those that came
    bool proving = false;              // keyed: its proof is awaited
    MatchKey key;
    uint8_t delay = kDelayToChoose;  // the joiner's, from its Hello
  };
  void handle(const Message& m, uint32_t nowMs);
  // Host: a message of a joiner in the handshake.
  void handleCandidate(uint32_t peer, const Message& m, uint32_t nowMs);
  Candidate* candidate(uint32_t peer);
  void dropCandidate(uint32_t peer);
  // Host: tells the joiner why it is refused, lets it go and notes it; the host waits on.
  void refuse(uint32_t peer, RefuseReason why, const std::string& note);
  // Host: the joiner is the match's (the link tells the others the host is busy); the delay is
  // decided, measuring the round trip first when need be, and the joiner welcomed.
  void accept(uint32_t peer, uint32_t nowMs);
  void sendPing();
  void notePong(const Message& m);
  void finishMeasuring();
  void welcome();
  // Joiner: a reply in the handshake.
  void handleHost(const Message& m);
  void end(const std::string& message);
  // The joiner has the host's whole content list: it names what differs to the host.
  void sendDifferences();
  // Both: the refusal for other content, naming what differs as this side sees it.
  std::string contentRefusal(const std::vector<Message>& differences) const;
  void sendInputs(bool reliable = false);
  void notePick(const Message& m, int32_t* picks) const;

  std::shared_ptr<EnetLink> link_;
  MatchConfig config_;
  Phase phase_ = Phase::Connecting;
  std::string end_;
  uint32_t seed_ = 0;
  int64_t date_ = 0;
  std::string note_;
  uint32_t refusals_ = 0;
  std::vector<Candidate> candidates_;
  uint32_t startMs_ = 0;  // joiner: the first poll, from which the host has a while to answer
  bool started_ = false;
  // Joiner, keyed: the key, sent its proof, and the host's proven. hostNonce_: the host's
  // nonce of the match (on the host, the one its welcome carries).
  MatchKey key_;
  Nonce hostNonce_{};
  bool proving_ = false;
  bool authenticated_ = false;
  // Other content: the joiner gathers the host's list; both keep what differs.
  bool comparing_ = false;
  ContentManifest peerManifest_;
  uint16_t peerTotal_ = 0;
  std::vector<Message> differences_;
  int32_t localSide_ = 0;
  int32_t delay_ = kDefaultInputDelay;
  // Host: measuring the round trip (on the wall clock): the pings answered, the last one's time.
  bool measuring_ = false;
  int32_t pings_ = 0;
  uint32_t pingSentMs_ = 0;
  uint32_t measureFromMs_ = 0;
  uint32_t roundTrips_[kRoundTripPings] = {};
  uint32_t measuredMs_ = 0;
  int32_t round_ = 0;
  int32_t picks_[2] = {-1, -1};
  int32_t nextPicks_[2] = {-1, -1};  // the peer's pick for the next round, come early
  uint32_t lastHeardMs_ = 0;
  uint32_t lastBeatMs_ = 0;
  bool heardYet_ = false;
  bool interrupted_ = false;
  int32_t interruptions_ = 0;
  std::unique_ptr<Rollback> rollback_;
  uint32_t peerAck_ = 0;               // our inputs the peer has
  uint32_t checksSent_ = 0;
  // The peer's checksums not yet compared, by checkpoint (a peer keeping to the prediction
  // window has at most one waiting), and the frame of the newest one taken.
  static constexpr uint32_t kPendingChecks = 4;
  struct PendingCheck {
    bool held = false;
    Rollback::Checkpoint check = {};
  };
  PendingCheck peerChecks_[kPendingChecks] = {};
  uint32_t peerCheckFrame_ = 0;
  FrameSync sync_;
  WatchStream watch_;
  PeerBudget budget_;
  Refused refused_;
  void takeCheck(uint32_t frame, uint32_t crc);
  bool withinBudget();   // takes one message from the peer's budget, or counts it
  bool compareChecks();  // false when the match ended on a desync
};
