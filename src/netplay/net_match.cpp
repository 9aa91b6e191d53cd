// The match: handshake, picks and battles over the link.
#include "netplay/net_match.h"

#include <algorithm>
#include <chrono>
#include <cstddef>

#include "shell/frame_pacing.h"

namespace {

constexpr int kMaxEventsPerPoll = 4096;

// Why a joiner was refused, as the joiner reads it.
const char* refusalText(RefuseReason r) {
  switch (r) {
    case RefuseReason::Version:
      return "the two games speak different protocol versions";
    case RefuseReason::Content:
      return "the two games have different characters, roster or stages";  // none named
    case RefuseReason::Key:
      return "the match words (--key) of the two sides differ";
    case RefuseReason::Busy:
      return "the host is busy with another match";
    case RefuseReason::KeyMissing:
      return "the host asks for a match word (--key), and none was given here";
    case RefuseReason::KeyUnexpected:
      return "a match word (--key) was given here, but the host has none";
    case RefuseReason::None:
      break;
  }
  return "refused";
}

// The same refusal as the host reads it, where it differs.
const char* hostRefusalText(RefuseReason r) {
  switch (r) {
    case RefuseReason::KeyMissing:
      return "the joiner gave no match word (--key)";
    case RefuseReason::KeyUnexpected:
      return "the joiner gave a match word (--key), and none was given here";
    default:
      return refusalText(r);
  }
}

// What a difference says on this side: each side lacks, or has, the file.
std::string differenceText(const Message& d, bool host) {
  if (d.difference == DifferenceKind::Differs) return d.path + " differs";
  const bool lacking = (d.difference == DifferenceKind::HostLacks) == host;
  return d.path + (lacking ? " missing here" : " missing on the other side");
}

// The machine's own clock, whatever clock the match is driven by (a headless match's stands still
// while it waits).
uint32_t wallMs() {
  return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

Message welcomeRefusing(RefuseReason why) {
  Message welcome;
  welcome.kind = MessageKind::Welcome;
  welcome.refused = why;
  return welcome;
}

}  // namespace

int32_t DelayForRoundTrip(uint32_t roundTripMs) {
  const uint64_t frames = (uint64_t(roundTripMs) + 2 * kFrameMs - 1) / (2 * kFrameMs);
  return int32_t(std::clamp<uint64_t>(frames, kMinChosenDelay, kMaxChosenDelay));
}

NetMatch::NetMatch() : link_(std::make_unique<EnetLink>()) {}

NetMatch::~NetMatch() {
  Wipe(key_);
  for (Candidate& c : candidates_) Wipe(c.key);
}

bool NetMatch::Start(const MatchConfig& config, std::string& error) {
  if (!StartCrypto(error)) return false;
  config_ = config;
  if (config_.nonce == Nonce{}) config_.nonce = RandomNonce();
  localSide_ = config.host ? 0 : 1;
  delay_ = config.delay >= 0 ? config.delay : kDefaultInputDelay;
  seed_ = config.seed;
  date_ = config.date;
  phase_ = Phase::Connecting;
  if (config.link != nullptr) link_ = config.link;
  config_.link = nullptr;  // the match's own from now on
  if (config.network.active()) link_->Simulate(config.network);
  if (config.link != nullptr) return true;
  if (config.host) return link_->Host(config.port, error);
  return link_->Join(config.address, config.port, error);
}

uint32_t NetMatch::dropped() const {
  return link_->dropped();
}

uint32_t NetMatch::forged() const {
  return link_->forged();
}

uint32_t NetMatch::lost() const {
  return link_->lost();
}

uint32_t NetMatch::roundTripMs() const {
  return link_->roundTripMs();
}

uint32_t NetMatch::packetsLost() const {
  return link_->packetsLost();
}

// The first reason stands: later calls leave the message alone.
void NetMatch::end(const std::string& message) {
  if (phase_ == Phase::Ended) return;
  phase_ = Phase::Ended;
  end_ = message;
}

void NetMatch::Leave(ByeReason why, const std::string& message, uint32_t frame) {
  if (phase_ == Phase::Ended) return;
  Message bye;
  bye.kind = MessageKind::Bye;
  bye.bye = why;
  bye.frame = frame;
  // The goodbye has to be queued before Close, which drains the queue and then drops the peer.
  link_->Send(bye, true);
  link_->Close(200);
  end(message);
}

void NetMatch::Poll(uint32_t nowMs, uint32_t waitMs) {
  if (phase_ == Phase::Ended) return;
  if (!started_) {
    started_ = true;
    startMs_ = nowMs;
  }
  Message m;
  uint32_t from = 0;
  // What is already there is read to the end, within a bound: what a flooding peer sends is read
  // and dropped (handle), so that nothing piles up under us.
  for (int events = 0; events < kMaxEventsPerPoll; ++events) {
    const EnetLink::Event e = link_->Service(waitMs, m, from);
    waitMs = 0;
    if (e == EnetLink::Event::None) break;
    if (config_.host && phase_ == Phase::Connecting) {
      // Waiting: any joiner may be in the handshake; the first through it is the match's.
      if (e == EnetLink::Event::Received) handleCandidate(from, m, nowMs);
      if (e == EnetLink::Event::Disconnected) {
        const Candidate* c = candidate(from);
        if (c != nullptr && c->comparing) {
          // It never said what differs: refused all the same.
          note_ = "refused " + link_->peerAddress(from) + ": " +
                  refusalText(RefuseReason::Content);
          ++refusals_;
        }
        dropCandidate(from);
      }
      if (phase_ == Phase::Ended) return;
      continue;
    }
    lastHeardMs_ = nowMs;
    heardYet_ = true;
    const bool wasInterrupted = interrupted_;
    interrupted_ = false;
    if (e == EnetLink::Event::Connected) {
      if (config_.host) continue;  // a stranger while the match runs: the link refused it
      phase_ = Phase::Handshake;
      Message hello;
      hello.kind = MessageKind::Hello;
      hello.fingerprint = config_.fingerprint;
      hello.nonce = config_.nonce;
      hello.keyed = !config_.key.empty();
      hello.delay = config_.delay >= 0 ? uint8_t(config_.delay) : kDelayToChoose;
      link_->Send(hello, true);
    } else if (e == EnetLink::Event::Disconnected) {
      // Before the handshake nobody was there; after a silence it is the network's doing (ENet
      // gave up on the peer); otherwise the peer's end closed the connection.
      if (phase_ == Phase::Connecting)
        end("nobody answered at " + EndpointText(config_.address, config_.port));
      else
        end(wasInterrupted ? kConnectionLost : kPeerLeft);
      return;
    } else {
      handle(m, nowMs);
      if (phase_ == Phase::Ended) return;
    }
  }
  if (measuring_ && wallMs() - measureFromMs_ > kRoundTripMeasureMs) finishMeasuring();
  if (!config_.host && phase_ == Phase::Connecting && nowMs - startMs_ > kConnectAnswerMs) {
    link_->Close(0);
    end("nobody answered at " + EndpointText(config_.address, config_.port));
    return;
  }
  if (!heardYet_ || phase_ == Phase::Connecting) return;
  const uint32_t silent = nowMs - lastHeardMs_;
  if (silent > kPeerInterruptMs + kPeerLostMs) {
    end(kConnectionLost);
  } else if (silent > kPeerInterruptMs && !interrupted_) {
    interrupted_ = true;
    ++interruptions_;
  }
}

uint32_t NetMatch::lostInMs(uint32_t nowMs) const {
  const uint32_t silent = nowMs - lastHeardMs_;
  const uint32_t lost = kPeerInterruptMs + kPeerLostMs;
  return silent >= lost ? 0 : lost - silent;
}

std::string NetMatch::contentRefusal(const std::vector<Message>& differences) const {
  if (differences.empty()) return refusalText(RefuseReason::Content);
  std::string text = "the two games' content differs: ";
  for (size_t i = 0; i < differences.size(); ++i)
    text += (i ? ", " : "") + differenceText(differences[i], config_.host);
  const uint32_t more = differences.front().differing - uint32_t(differences.size());
  if (more > 0) text += " and " + std::to_string(more) + " more";
  return text;
}

void NetMatch::sendDifferences() {
  const std::vector<ManifestDifference> found = CompareManifests(peerManifest_, config_.manifest);
  const uint16_t named = uint16_t(std::min<size_t>(found.size(), kMaxNamedDifferences));
  differences_.clear();
  for (uint16_t i = 0; i < named; ++i) {
    Message d;
    d.kind = MessageKind::Difference;
    d.difference = found[i].kind == ManifestDifference::Kind::Differs ? DifferenceKind::Differs
                   : found[i].kind == ManifestDifference::Kind::Missing
                       ? DifferenceKind::JoinerLacks
                       : DifferenceKind::HostLacks;
    d.index = i;
    d.named = named;
    d.differing = uint32_t(found.size());
    d.path = found[i].path;
    differences_.push_back(d);
  }
  if (named == 0) {
    Message none;
    none.kind = MessageKind::Difference;
    link_->Send(none, true);
  }
  for (const Message& d : differences_) link_->Send(d, true);
}

bool NetMatch::withinBudget() {
  // On the wall clock: the budget is of this machine's time.
  if (budget_.Take(wallMs())) return true;
  ++refused_.overBudget;
  return false;
}

NetMatch::Candidate* NetMatch::candidate(uint32_t peer) {
  for (Candidate& c : candidates_)
    if (c.peer == peer) return &c;
  return nullptr;
}

void NetMatch::dropCandidate(uint32_t peer) {
  for (size_t i = 0; i < candidates_.size(); ++i) {
    if (candidates_[i].peer != peer) continue;
    Wipe(candidates_[i].key);
    candidates_.erase(candidates_.begin() + std::ptrdiff_t(i));
    return;
  }
}

void NetMatch::refuse(uint32_t peer, RefuseReason why, const std::string& note) {
  link_->SendTo(peer, welcomeRefusing(why));
  note_ = "refused " + link_->peerAddress(peer) + ": " + note;
  ++refusals_;
  link_->Refuse(peer);
  dropCandidate(peer);
}

void NetMatch::accept(uint32_t peer, uint32_t nowMs) {
  Candidate* chosen = candidate(peer);
  link_->Accept(peer);
  if (chosen != nullptr && chosen->proving)
    link_->Authenticate(chosen->key.hostPackets, chosen->key.joinerPackets);
  hostNonce_ = chosen != nullptr ? chosen->hostNonce : config_.nonce;
  const uint8_t asked = chosen != nullptr ? chosen->delay : kDelayToChoose;
  for (Candidate& c : candidates_) Wipe(c.key);
  candidates_.clear();
  note_.clear();
  lastHeardMs_ = nowMs;
  heardYet_ = true;
  if (config_.delay >= 0 || asked != kDelayToChoose) {
    delay_ = config_.delay >= 0 ? config_.delay : asked;
    welcome();
    return;
  }
  // The joiner answers each ping as it comes; the welcome waits for the round trip.
  phase_ = Phase::Handshake;
  measuring_ = true;
  pings_ = 0;
  measureFromMs_ = wallMs();
  sendPing();
}

void NetMatch::sendPing() {
  Message ping;
  ping.kind = MessageKind::Ping;
  ping.frame = uint32_t(pings_);
  pingSentMs_ = wallMs();
  link_->Send(ping, true);
}

void NetMatch::notePong(const Message& m) {
  if (!measuring_ || m.frame != uint32_t(pings_)) return;  // only the ping last sent
  roundTrips_[pings_++] = wallMs() - pingSentMs_;
  if (pings_ < kRoundTripPings)
    sendPing();
  else
    finishMeasuring();
}

void NetMatch::finishMeasuring() {
  measuring_ = false;
  // The median of the round trips measured (one resent is slower); none: a very slow network.
  std::sort(roundTrips_, roundTrips_ + pings_);
  measuredMs_ = pings_ > 0 ? roundTrips_[pings_ / 2] : 0;
  delay_ = pings_ > 0 ? DelayForRoundTrip(measuredMs_) : kMaxChosenDelay;
  welcome();
}

void NetMatch::welcome() {
  Message welcome;
  welcome.kind = MessageKind::Welcome;
  welcome.nonce = hostNonce_;
  welcome.seed = seed_;
  welcome.date = uint64_t(date_);
  welcome.delay = uint8_t(delay_);
  link_->Send(welcome, true);
  phase_ = Phase::Picking;
}

void NetMatch::handleCandidate(uint32_t peer, const Message& m, uint32_t nowMs) {
  Candidate* c = candidate(peer);
  if (m.kind == MessageKind::Hello) {
    if (c != nullptr) return;  // one Hello a joiner
    candidates_.push_back({});
    c = &candidates_.back();
    c->peer = peer;
    c->nonce = m.nonce;
    c->delay = m.delay;
    c->hostNonce = RandomNonce();
    const bool keyed = !config_.key.empty();
    if (m.version != kProtocolVersion) {
      refuse(peer, RefuseReason::Version, hostRefusalText(RefuseReason::Version));
    } else if (keyed != m.keyed) {
      const RefuseReason why = keyed ? RefuseReason::KeyMissing : RefuseReason::KeyUnexpected;
      refuse(peer, why, hostRefusalText(why));
    } else if (m.fingerprint != config_.fingerprint) {
      // Other content: the joiner is sent this side's list and answers with what differs.
      c->comparing = true;
      for (const Message& run : ManifestMessages(config_.manifest)) link_->SendTo(peer, run);
    } else if (keyed) {
      // The joiner proves the word first, then this side.
      Message welcome;
      welcome.kind = MessageKind::Welcome;
      welcome.keyRequired = true;
      welcome.nonce = c->hostNonce;
      link_->SendTo(peer, welcome);
      std::string error;
      if (!DeriveMatchKey(config_.key, c->hostNonce, c->nonce, config_.keyCost, c->key, error)) {
        Leave(ByeReason::Left, error);
        return;
      }
      c->proving = true;
    } else {
      accept(peer, nowMs);
    }
    return;
  }
  if (c == nullptr) return;
  if (m.kind == MessageKind::Bye) {
    dropCandidate(peer);
  } else if (m.kind == MessageKind::Difference && c->comparing) {
    // In order, as sent; the last one ends the handshake.
    if (m.index != c->differences.size() ||
        (!c->differences.empty() && m.named != c->differences.front().named))
      return;
    if (m.named > 0) c->differences.push_back(m);
    if (c->differences.size() < m.named) return;
    refuse(peer, RefuseReason::Content, contentRefusal(c->differences));
  } else if (m.kind == MessageKind::Proof && c->proving) {
    if (!CheckProof(c->key.joinerProof, c->hostNonce, c->nonce, m.proof)) {
      refuse(peer, RefuseReason::Key, hostRefusalText(RefuseReason::Key));
      return;
    }
    Message proof;
    proof.kind = MessageKind::Proof;
    proof.proof = MakeProof(c->key.hostProof, c->hostNonce, c->nonce);
    link_->SendTo(peer, proof);
    accept(peer, nowMs);  // from here on, sealed
  }
}

void NetMatch::handleHost(const Message& m) {
  if (m.kind == MessageKind::Manifest) {
    // The host's list in runs, in order, up to its total; then what differs goes back.
    if (comparing_ || m.first != peerManifest_.size() || (m.first > 0 && m.total != peerTotal_))
      return;
    peerTotal_ = m.total;
    peerManifest_.insert(peerManifest_.end(), m.files.begin(), m.files.end());
    if (peerManifest_.size() < peerTotal_) return;
    comparing_ = true;
    sendDifferences();
  } else if (m.kind == MessageKind::Proof && proving_) {
    // The host proves it knows the word too; from here on every packet is sealed.
    if (!CheckProof(key_.hostProof, hostNonce_, config_.nonce, m.proof)) {
      Leave(ByeReason::Left, "the host does not know the match word (--key)");
      return;
    }
    proving_ = false;
    authenticated_ = true;
    link_->Authenticate(key_.joinerPackets, key_.hostPackets);
  } else if (m.kind == MessageKind::Ping) {
    Message pong;
    pong.kind = MessageKind::Pong;
    pong.frame = m.frame;
    link_->Send(pong, true);
  } else if (m.kind == MessageKind::Welcome) {
    if (m.refused == RefuseReason::Content) {
      end(contentRefusal(differences_));
    } else if (m.refused != RefuseReason::None) {
      end(refusalText(m.refused));
    } else if (m.version != kProtocolVersion) {
      Leave(ByeReason::Left, refusalText(RefuseReason::Version));
    } else if (m.keyRequired) {
      if (config_.key.empty() || proving_ || authenticated_) {
        Leave(ByeReason::Left, refusalText(RefuseReason::KeyMissing));
        return;
      }
      hostNonce_ = m.nonce;
      std::string error;
      if (!DeriveMatchKey(config_.key, hostNonce_, config_.nonce, config_.keyCost, key_, error)) {
        Leave(ByeReason::Left, error);
        return;
      }
      proving_ = true;
      Message proof;
      proof.kind = MessageKind::Proof;
      proof.proof = MakeProof(key_.joinerProof, hostNonce_, config_.nonce);
      link_->Send(proof, true);
    } else if (!config_.key.empty() && !authenticated_) {
      // Accepted without proving the word: not the host the word was meant for.
      Leave(ByeReason::Left, proving_ ? "the host does not know the match word (--key)"
                                      : refusalText(RefuseReason::KeyUnexpected));
    } else {
      seed_ = m.seed;
      date_ = int64_t(m.date);
      if (m.delay != kDelayToChoose) delay_ = m.delay;  // the host's word on it
      phase_ = Phase::Picking;
    }
  }
}

void NetMatch::handle(const Message& m, uint32_t) {
  // Every message that has this side do something is taken from the peer's budget; inputs and
  // checksums only once they have passed the checks that refuse what no honest peer sends, so
  // that a flood of those leaves the peer's true inputs their room. A goodbye always counts.
  const bool battleMessage = m.kind == MessageKind::Inputs || m.kind == MessageKind::Check;
  if (!battleMessage && m.kind != MessageKind::Bye && !withinBudget()) return;
  if (m.kind == MessageKind::Bye) {
    end(m.bye == ByeReason::Desync ? "desync at frame " + std::to_string(m.frame)
                                   : kPeerLeft);
    return;
  }
  if (phase_ == Phase::Handshake) {
    if (!config_.host) handleHost(m);
    if (config_.host && m.kind == MessageKind::Pong) notePong(m);
    return;
  }
  // This round's pick, or the next round's from a peer that has ended the battle first.
  if (m.kind == MessageKind::Pick && m.character != 255) {
    if (m.round == uint8_t(round_)) notePick(m, picks_);
    if (m.round == uint8_t(round_ + 1)) notePick(m, nextPicks_);
  }
  if (phase_ != Phase::Battle || !rollback_) return;
  if (m.kind == MessageKind::Inputs) {
    // The peer cannot hold more of this side's inputs than were sent: a packet that says so is a
    // late one of the last battle (the network delays some past the next round's pick). Taken,
    // its inputs and its acknowledgement would be this battle's.
    if (m.ack > rollback_->localFrames()) return;
    // The peer runs at most the prediction window past the inputs of ours it has (past its own
    // delay's idle frames at the start), and reads its keys at most its delay ahead of that: an
    // input further on is no honest peer's.
    const uint32_t last = m.firstFrame + uint32_t(m.inputs.size()) - 1;
    if (last > rollback_->localFrames() + uint32_t(kMaxPrediction + 2 * kMaxInputDelay)) {
      ++refused_.inputs;
      return;
    }
    if (!withinBudget()) return;
    for (size_t i = 0; i < m.inputs.size(); ++i)
      rollback_->AddRemoteInput(m.firstFrame + uint32_t(i), m.inputs[i]);
    peerAck_ = std::max(peerAck_, std::min(m.ack, rollback_->localFrames()));
    sync_.Remote(m.advantage);
  } else if (m.kind == MessageKind::Check) {
    takeCheck(m.frame, m.crc);
  }
}

void NetMatch::notePick(const Message& m, int32_t* picks) const {
  picks[1 - localSide_] = m.character;
  if (!config_.host && config_.followHostPicks && m.other != 255) picks[localSide_] = m.other;
}

void NetMatch::takeCheck(uint32_t frame, uint32_t crc) {
  // Checkpoints come in order, one each, and only for frames the peer can have confirmed: those
  // of our inputs it has been sent. Anything else is dropped, and leaves the others be compared.
  const uint32_t every = Rollback::kCheckpointEvery;
  uint32_t mine = 0;
  if (frame == 0 || frame % every != 0 || frame <= peerCheckFrame_ ||
      frame > rollback_->localFrames() ||
      rollback_->FindCheckpoint(frame, mine) == Rollback::Lookup::Gone) {
    ++refused_.checks;
    return;
  }
  PendingCheck& slot = peerChecks_[(frame / every) % kPendingChecks];
  if (slot.held) {  // the one a window away is not compared yet: no honest peer gets here
    ++refused_.checks;
    return;
  }
  if (!withinBudget()) return;
  slot = {true, {frame, crc}};
  peerCheckFrame_ = frame;
}

bool NetMatch::compareChecks() {
  // The oldest first, so that a desync is told at its first checkpoint.
  for (uint32_t n = 0; n < kPendingChecks; ++n) {
    PendingCheck* oldest = nullptr;
    for (PendingCheck& p : peerChecks_)
      if (p.held && (oldest == nullptr || p.check.frame < oldest->check.frame)) oldest = &p;
    if (oldest == nullptr) break;
    uint32_t mine = 0;
    const Rollback::Lookup found = rollback_->FindCheckpoint(oldest->check.frame, mine);
    if (found == Rollback::Lookup::NotYet) break;
    oldest->held = false;
    if (found == Rollback::Lookup::Found && mine != oldest->check.crc) {
      const uint32_t frame = oldest->check.frame;
      Leave(ByeReason::Desync, "desync at frame " + std::to_string(frame), frame);
      return false;
    }
  }
  return true;
}

size_t NetMatch::peerHeld() const {
  size_t held = peerManifest_.size() + differences_.size();
  for (const Candidate& c : candidates_) held += c.differences.size();
  for (const PendingCheck& p : peerChecks_) held += p.held ? 1 : 0;
  return held;
}

// The character travels as one byte with 255 reserved, so it must lie between 0 and 254.
void NetMatch::Pick(int32_t character) {
  picks_[localSide_] = character;
  Message pick;
  pick.kind = MessageKind::Pick;
  pick.character = uint8_t(character);
  pick.round = uint8_t(round_);
  link_->Send(pick, true);
}

void NetMatch::Choose(int32_t left, int32_t right) {
  picks_[0] = left;
  picks_[1] = right;
  Message pick;
  pick.kind = MessageKind::Pick;
  pick.character = uint8_t(left);
  pick.other = uint8_t(right);
  pick.round = uint8_t(round_);
  link_->Send(pick, true);
}

void NetMatch::Heartbeat(uint32_t nowMs) {
  // None in the handshake, where a keyed match turns to sealed packets midway.
  if (phase_ != Phase::Picking && phase_ != Phase::Battle) return;
  if (nowMs - lastBeatMs_ < 250) return;
  lastBeatMs_ = nowMs;
  Message beat;
  beat.kind = MessageKind::Pick;
  beat.character = 255;
  beat.round = uint8_t(round_);
  link_->Send(beat, false);
}

bool NetMatch::Picks(int32_t& left, int32_t& right) const {
  left = picks_[0];
  right = picks_[1];
  return left >= 0 && right >= 0;
}

void NetMatch::BeginBattle(const BattleState& start, Rollback::Step step) {
  rollback_ = std::make_unique<Rollback>(start, localSide_, delay_, std::move(step));
  peerAck_ = 0;
  checksSent_ = 0;
  for (PendingCheck& p : peerChecks_) p = {};
  peerCheckFrame_ = 0;
  sync_ = {};
  phase_ = Phase::Battle;
}

void NetMatch::sendInputs(bool reliable) {
  const uint32_t known = rollback_->localFrames();
  // From the oldest input the peer lacks, so that it never misses one for good (it runs only on
  // inputs without a gap), however many it lacks; at least the newest input goes every frame,
  // repeated if need be, so the acknowledgement it carries keeps reaching the peer after the
  // battle's last input.
  const uint32_t from = std::min(peerAck_, known > 0 ? known - 1 : 0u);
  Message inputs;
  inputs.kind = MessageKind::Inputs;
  inputs.firstFrame = from;
  inputs.inputs = rollback_->LocalInputsFrom(from, uint32_t(kMaxInputsInPacket));
  inputs.ack = rollback_->remoteFrames();
  // The lead over what is heard of the peer, for both sides' time sync.
  const int64_t lead = int64_t(rollback_->frame()) - int64_t(rollback_->remoteFrames());
  inputs.advantage = int32_t(std::clamp<int64_t>(lead, -kMaxFrameAdvantage, kMaxFrameAdvantage));
  sync_.Local(inputs.advantage);
  if (!inputs.inputs.empty()) link_->Send(inputs, reliable);
}

bool NetMatch::BattleFrame(const SideInput& local, uint32_t nowMs, FrameEvents& events,
                           bool& stepped) {
  stepped = false;
  events = {};
  if (phase_ != Phase::Battle || !rollback_) return false;
  // While the peer is silent the battle holds: no input is taken and no frame runs.
  if (!interrupted_) rollback_->AddLocalInput(local);
  sendInputs();
  Poll(nowMs);
  if (phase_ != Phase::Battle) return false;
  if (config_.host) watch_.Update(*link_, rollback_->KnownInputs());
  if (interrupted_) return !rollback_->over();
  // Further ahead of the peer than the peer is of us: wait a frame now and then. A round trip
  // lasts about as many frames as our inputs run past those the peer says it has.
  const int32_t roundTrip = int32_t(rollback_->localFrames() - peerAck_);
  if (!sync_.Wait(roundTrip)) stepped = rollback_->Advance(events);
  // Checkpoints: ours go out, the peer's are compared as ours become known.
  for (; checksSent_ < rollback_->checkpointCount(); ++checksSent_) {
    const Rollback::Checkpoint ours = rollback_->CheckpointAt(checksSent_);
    Message check;
    check.kind = MessageKind::Check;
    check.frame = ours.frame;
    check.crc = ours.crc;
    link_->Send(check, true);
  }
  if (!compareChecks()) return false;
  return !rollback_->over();
}

bool NetMatch::Settled() const {
  return rollback_ && rollback_->confirmed() >= rollback_->frame() &&
         peerAck_ >= rollback_->frame();
}

void NetMatch::WatchBattle(int32_t left, int32_t right, int32_t round, const Random& random,
                           const ComputerChoices (&computer)[2]) {
  if (!config_.host) return;
  Message start;
  start.kind = MessageKind::WatchStart;
  start.fingerprint = config_.fingerprint;
  start.round = uint8_t(round);
  start.character = uint8_t(left);
  start.other = uint8_t(right);
  start.humans = 3;
  start.random = random;
  start.date = uint64_t(date_);
  start.computer[0] = computer[0];
  start.computer[1] = computer[1];
  watch_.Begin(start);
}

EnetLink::WatcherCounts NetMatch::watcherCounts() const {
  return link_ ? link_->watcherCounts() : EnetLink::WatcherCounts{};
}

void NetMatch::EndBattle() {
  if (config_.host && rollback_) {
    const std::vector<FrameInput> kept = ReplayInputs();
    watch_.End(*link_, rollback_->KnownInputs(), uint32_t(kept.size()));
  }
  if (phase_ == Phase::Battle && rollback_) sendInputs(true);
  ++round_;
  for (int32_t side = 0; side < 2; ++side) {
    picks_[side] = nextPicks_[side];
    nextPicks_[side] = -1;
  }
  if (phase_ == Phase::Battle) phase_ = Phase::Picking;
}

std::vector<FrameInput> NetMatch::ConfirmedInputs() const {
  if (!rollback_) return {};
  return rollback_->KnownInputs();
}

std::vector<FrameInput> NetMatch::ReplayInputs() const {
  if (!rollback_) return {};
  std::vector<FrameInput> inputs = rollback_->KnownInputs();
  if (rollback_->over() && rollback_->confirmed() >= rollback_->frame()) {
    if (inputs.size() > rollback_->frame()) inputs.resize(rollback_->frame());
    return inputs;
  }
  // Each side's count of what the other holds may be a packet behind the other's own: both
  // round down to the same checkpoint unless one falls between them.
  uint32_t both = std::min(rollback_->remoteFrames(), peerAck_);
  both -= both % Rollback::kCheckpointEvery;
  if (inputs.size() > both) inputs.resize(both);
  return inputs;
}
