// The match: handshake, picks and battles over the link.
#include "netplay/net_match.h"

#include <algorithm>
#include <chrono>
#include <cstddef>

namespace {

constexpr int kMaxEventsPerPoll = 4096;

const char* refusalText(RefuseReason r) {
  switch (r) {
    case RefuseReason::Version:
      return "the two games speak different protocol versions";
    case RefuseReason::Content:
      return "the two games have different characters, roster or stages";  // none named
    case RefuseReason::Key:
      return "the keys of the two sides differ";
    case RefuseReason::Busy:
      return "the host is already playing someone";
    case RefuseReason::None:
      break;
  }
  return "refused";
}

// What a difference says on this side: each side lacks, or has, the file.
std::string differenceText(const Message& d, bool host) {
  if (d.difference == DifferenceKind::Differs) return d.path + " differs";
  const bool lacking = (d.difference == DifferenceKind::HostLacks) == host;
  return d.path + (lacking ? " missing here" : " missing on the other side");
}

}  // namespace

NetMatch::NetMatch() : link_(std::make_unique<EnetLink>()) {}
NetMatch::~NetMatch() = default;

bool NetMatch::Start(const MatchConfig& config, std::string& error) {
  config_ = config;
  localSide_ = config.host ? 0 : 1;
  seed_ = config.seed;
  date_ = config.date;
  phase_ = Phase::Connecting;
  if (config.network.active()) link_->Simulate(config.network);
  if (config.host) return link_->Host(config.port, error);
  return link_->Join(config.address, config.port, error);
}

uint32_t NetMatch::dropped() const {
  return link_->dropped();
}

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
  link_->Send(bye, true);
  link_->Close(200);
  end(message);
}

void NetMatch::Poll(uint32_t nowMs, uint32_t waitMs) {
  if (phase_ == Phase::Ended) return;
  Message m;
  // What is already there is read to the end, within a bound: what a flooding peer sends is read
  // and dropped (handle), so that nothing piles up under us.
  for (int events = 0; events < kMaxEventsPerPoll; ++events) {
    const EnetLink::Event e = link_->Service(waitMs, m);
    waitMs = 0;
    if (e == EnetLink::Event::None) break;
    lastHeardMs_ = nowMs;
    heardYet_ = true;
    if (e == EnetLink::Event::Connected) {
      phase_ = Phase::Handshake;
      if (!config_.host) {
        Message hello;
        hello.kind = MessageKind::Hello;
        hello.fingerprint = config_.fingerprint;
        hello.nonce = config_.nonce;
        link_->Send(hello, true);
      }
    } else if (e == EnetLink::Event::Disconnected) {
      end("the opponent left or the connection was lost");
      return;
    } else {
      handle(m, nowMs);
      if (phase_ == Phase::Ended) return;
    }
  }
  if (config_.host && comparing_ && phase_ == Phase::Handshake &&
      nowMs - comparingMs_ > kPeerTimeoutMs) {
    // The joiner never said what differs: refused all the same.
    Message welcome;
    welcome.kind = MessageKind::Welcome;
    welcome.refused = RefuseReason::Content;
    link_->Send(welcome, true);
    link_->Close(200);
    end(refusalText(RefuseReason::Content));
    return;
  }
  if (heardYet_ && phase_ != Phase::Connecting && nowMs - lastHeardMs_ > kPeerTimeoutMs)
    end("the opponent has not been heard from for 3 seconds");
}

std::string NetMatch::contentRefusal() const {
  if (differences_.empty()) return refusalText(RefuseReason::Content);
  std::string text = "the two games' content differs: ";
  for (size_t i = 0; i < differences_.size(); ++i)
    text += (i ? ", " : "") + differenceText(differences_[i], config_.host);
  const uint32_t more = differences_.front().differing - uint32_t(differences_.size());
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
  // On the wall clock, whatever clock the match is driven by: the budget is of this machine's
  // time (a headless match's clock stands still while it waits).
  const uint32_t wallMs = uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now().time_since_epoch())
                                       .count());
  if (budget_.Take(wallMs)) return true;
  ++refused_.overBudget;
  return false;
}

void NetMatch::handle(const Message& m, uint32_t nowMs) {
  // Every message that has this side do something is taken from the peer's budget; inputs and
  // checksums only once they have passed the checks that refuse what no honest peer sends, so
  // that a flood of those leaves the peer's true inputs their room. A goodbye always counts.
  const bool battleMessage = m.kind == MessageKind::Inputs || m.kind == MessageKind::Check;
  if (!battleMessage && m.kind != MessageKind::Bye && !withinBudget()) return;
  if (m.kind == MessageKind::Bye) {
    end(m.bye == ByeReason::Desync ? "desync at frame " + std::to_string(m.frame)
                                   : "the opponent left the match");
    return;
  }
  if (phase_ == Phase::Handshake) {
    if (config_.host && m.kind == MessageKind::Hello) {
      Message welcome;
      welcome.kind = MessageKind::Welcome;
      welcome.nonce = config_.nonce;
      welcome.seed = seed_;
      welcome.date = uint64_t(date_);
      peerNonce_ = m.nonce;
      if (m.version != kProtocolVersion) {
        welcome.refused = RefuseReason::Version;
      } else if (m.fingerprint != config_.fingerprint) {
        // Other content: the joiner is sent this side's list and answers with what differs.
        if (comparing_) return;
        comparing_ = true;
        comparingMs_ = nowMs;
        for (const Message& run : ManifestMessages(config_.manifest)) link_->Send(run, true);
        return;
      }
      welcome.keyRequired = !config_.key.empty() && welcome.refused == RefuseReason::None;
      link_->Send(welcome, true);
      if (welcome.refused != RefuseReason::None) {
        link_->Close(200);
        end(refusalText(welcome.refused));
      } else if (!welcome.keyRequired) {
        phase_ = Phase::Picking;
      }
    } else if (config_.host && m.kind == MessageKind::Difference && comparing_) {
      // In order, as sent; the last one ends the handshake.
      if (m.index != differences_.size() ||
          (!differences_.empty() && m.named != differences_.front().named))
        return;
      if (m.named > 0) differences_.push_back(m);
      if (differences_.size() < m.named) return;
      Message welcome;
      welcome.kind = MessageKind::Welcome;
      welcome.refused = RefuseReason::Content;
      link_->Send(welcome, true);
      link_->Close(200);
      end(contentRefusal());
    } else if (!config_.host && m.kind == MessageKind::Manifest) {
      // The host's list in runs, in order, up to its total; then what differs goes back.
      if (comparing_ || m.first != peerManifest_.size() || (m.first > 0 && m.total != peerTotal_))
        return;
      peerTotal_ = m.total;
      peerManifest_.insert(peerManifest_.end(), m.files.begin(), m.files.end());
      if (peerManifest_.size() < peerTotal_) return;
      comparing_ = true;
      sendDifferences();
    } else if (config_.host && m.kind == MessageKind::Proof && !config_.key.empty()) {
      Message welcome;
      welcome.kind = MessageKind::Welcome;
      welcome.nonce = config_.nonce;
      welcome.seed = seed_;
      welcome.date = uint64_t(date_);
      if (m.proof != KeyProof(config_.key, config_.nonce, peerNonce_))
        welcome.refused = RefuseReason::Key;
      link_->Send(welcome, true);
      if (welcome.refused != RefuseReason::None) {
        link_->Close(200);
        end(refusalText(welcome.refused));
      } else {
        phase_ = Phase::Picking;
      }
    } else if (!config_.host && m.kind == MessageKind::Welcome) {
      if (m.refused == RefuseReason::Content) {
        end(contentRefusal());
      } else if (m.refused != RefuseReason::None) {
        end(refusalText(m.refused));
      } else if (m.version != kProtocolVersion) {
        Leave(ByeReason::Left, refusalText(RefuseReason::Version));
      } else if (m.keyRequired) {
        if (config_.key.empty()) {
          Leave(ByeReason::Left, "the host asks for a key (--key)");
          return;
        }
        Message proof;
        proof.kind = MessageKind::Proof;
        proof.proof = KeyProof(config_.key, m.nonce, config_.nonce);
        link_->Send(proof, true);
      } else if (!config_.key.empty() && !keyChecked_) {
        Leave(ByeReason::Left, "the host has no key, but one was given (--key)");
      } else {
        seed_ = m.seed;
        date_ = int64_t(m.date);
        phase_ = Phase::Picking;
      }
      keyChecked_ = keyChecked_ || m.keyRequired;
    }
    return;
  }
  if (m.kind == MessageKind::Pick && m.round == uint8_t(round_) && m.character != 255) {
    picks_[1 - localSide_] = m.character;
    if (!config_.host && config_.followHostPicks && m.other != 255) picks_[localSide_] = m.other;
  }
  if (phase_ != Phase::Battle || !rollback_) return;
  if (m.kind == MessageKind::Inputs) {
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
  for (const PendingCheck& p : peerChecks_) held += p.held ? 1 : 0;
  return held;
}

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
  if (phase_ == Phase::Ended || phase_ == Phase::Connecting) return;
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
  rollback_ = std::make_unique<Rollback>(start, localSide_, config_.delay, std::move(step));
  peerAck_ = 0;
  checksSent_ = 0;
  for (PendingCheck& p : peerChecks_) p = {};
  peerCheckFrame_ = 0;
  sync_ = {};
  phase_ = Phase::Battle;
}

void NetMatch::sendInputs() {
  const uint32_t known = rollback_->localFrames();
  // At least the newest input goes every frame, repeated if need be, so the acknowledgement it
  // carries keeps reaching the peer after the battle's last input.
  const uint32_t from =
      std::min(std::max(peerAck_, known > kMaxInputsInPacket ? known - kMaxInputsInPacket : 0u),
               known > 0 ? known - 1 : 0u);
  Message inputs;
  inputs.kind = MessageKind::Inputs;
  inputs.firstFrame = from;
  inputs.inputs = rollback_->LocalInputsFrom(from);
  inputs.ack = rollback_->remoteFrames();
  // The lead over what is heard of the peer, for both sides' time sync.
  const int64_t lead = int64_t(rollback_->frame()) - int64_t(rollback_->remoteFrames());
  inputs.advantage = int32_t(std::clamp<int64_t>(lead, -kMaxFrameAdvantage, kMaxFrameAdvantage));
  sync_.Local(inputs.advantage);
  if (inputs.inputs.size() > size_t(kMaxInputsInPacket)) inputs.inputs.resize(kMaxInputsInPacket);
  if (!inputs.inputs.empty()) link_->Send(inputs, false);
}

bool NetMatch::BattleFrame(const SideInput& local, uint32_t nowMs, FrameEvents& events,
                           bool& stepped) {
  stepped = false;
  events = {};
  if (phase_ != Phase::Battle || !rollback_) return false;
  rollback_->AddLocalInput(local);
  sendInputs();
  Poll(nowMs);
  if (phase_ != Phase::Battle) return false;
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

void NetMatch::EndBattle() {
  ++round_;
  picks_[0] = picks_[1] = -1;
  if (phase_ == Phase::Battle) phase_ = Phase::Picking;
}

std::vector<FrameInput> NetMatch::ConfirmedInputs() const {
  if (!rollback_) return {};
  return rollback_->KnownInputs();
}
