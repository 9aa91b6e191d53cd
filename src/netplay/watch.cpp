// Watching a live match: the spectator's connection (to the host, or through a lobby), the
// stream it is sent, and the battle played from it a few seconds behind.
#include "netplay/udp_bridge.h"
#include "netplay/watch.h"

#include <enet/enet.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <memory>

#include "audio/music.h"
#include "battle/battle.h"
#include "battle/fight.h"
#include "content/content_manifest.h"
#include "content/roster.h"
#include "frontend/title_menu.h"
#include "graphics/display.h"
#include "graphics/text_font.h"
#include "input/keyboard.h"
#include "netplay/enet_link.h"
#include "netplay/net_match.h"
#include "netplay/online.h"
#include "replay/replay_play.h"
#include "replay/replay_record.h"
#include "shell/error_log.h"
#include "shell/frame_pacing.h"
#include "shell/game_screens.h"
#include "shell/program.h"

namespace {

// Connects a spectator to a live match, collects its frame inputs and plays the battle from them
// while recording a replay. RunWatch starts the program and calls WatchMatch, which waits for a
// battle's start, checks it against the local content and then steps the fight. WatchConnection
// hides the two routes, straight from the host or through a lobby, and its Poll turns what arrives
// on either into messages for WatchFeed::Take. The feed's frames vector is the shared state: Take
// only appends to it, and the play loop reads it up to a limit set by WatchSteps.
uint32_t now() {
  return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

// The signed difference stays right when the 32-bit clock wraps: with now() at 4294967290 and
// until at 100 the difference is 106, still ahead. It holds for spans under 2^31 ms, about 24
// days.
bool before(uint32_t until) {
  return int32_t(until - now()) > 0;
}

// A lobby that stops answering is given up on within seconds; the listing is asked again this
// often while no match fits.
constexpr uint32_t kLobbyTimeoutMinimumMs = 2000;
constexpr uint32_t kLobbyTimeoutMaximumMs = 5000;
constexpr uint32_t kListAgainMs = 250;

const char* refusalText(RefuseReason r) {
  return r == RefuseReason::Version ? "the host plays another version of the match protocol"
         : r == RefuseReason::Busy  ? "the host has as many watchers as it takes"
                                    : "the host refused to be watched";
}

// The spectator's end of the stream: straight from the host (over the match's own link code),
// or through a lobby: register, find the Nth live match that plays this content, ask to watch.
class WatchConnection {
 public:
  ~WatchConnection() { Close(); }

  // On the lobby route, true only means that connecting has begun: the answer comes later through
  // Poll. After a failure with host_ already set, Close or the destructor releases it.
  bool Start(const WatchOptions& o, uint64_t fingerprint, std::string& error) {
    options_ = o;
    fingerprint_ = fingerprint;
    if (!o.viaLobby) {
      link_ = std::make_unique<EnetLink>();
      return link_->Join(o.address, o.port, error, kWatchConnectData);
    }
    if (!StartEnet(error)) return false;
    HostTowards towards;
    if (!OpenHostTowards(o.address, o.port, 1, kLobbyChannels, towards, error)) {
      // This matches the start of OpenHostTowards's own message, so changing that text there would
      // quietly bring back the general wording here.
      if (error.rfind("cannot find", 0) == 0)
        error = "cannot find the lobby's address \"" + o.address + "\"";
      return false;
    }
    host_ = towards.host;
    bridge_ = std::move(towards.bridge);
    host_->maximumPacketSize = kMaxLobbyPacketBytes;
    lobby_ = enet_host_connect(host_, &towards.to, kLobbyChannels, 0);
    if (lobby_ == nullptr) {
      error = "cannot connect to the lobby";
      return false;
    }
    enet_peer_timeout(lobby_, 0, kLobbyTimeoutMinimumMs, kLobbyTimeoutMaximumMs);
    return true;
  }

  // Handles what came, waiting up to waitMs for the first of it; the stream goes to feed.
  void Poll(uint32_t waitMs, WatchFeed& feed) {
    if (link_) return pollHost(waitMs, feed);
    if (host_ == nullptr) return;
    // While a listing is being answered listed_ is false, so no second one is started over it. A
    // listing that ended at 1000 is followed by a new request once the clock passes 1250.
    if (stage_ == Stage::Listing && listed_ && now() - listedMs_ > kListAgainMs) list(0);
    ENetEvent e;
    for (int events = 0;
         events < 256 && ServiceWithBridge(host_, bridge_.get(), &e, waitMs) > 0; ++events) {
      waitMs = 0;
      if (e.type == ENET_EVENT_TYPE_CONNECT) {
        answered_ = true;
        LobbyMessage reg;
        reg.kind = LobbyKind::Register;
        reg.matchVersion = kProtocolVersion;
        reg.fingerprint = fingerprint_;
        tell(reg);
      } else if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
        lobby_ = nullptr;
        // The first reason is kept, so an error the lobby sent before closing is not replaced by
        // the plainer text.
        if (gone_.empty())
          gone_ = stage_ == Stage::Watching ? "the lobby closed the connection"
                                            : "the lobby did not answer";
      } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
        LobbyMessage m;
        const bool ok = e.channelID == kLobbyChannel &&
                        DecodeLobbyMessage(e.packet->data, e.packet->dataLength, m);
        enet_packet_destroy(e.packet);
        if (ok) heardLobby(m, feed);
      }
    }
    // Messages queued in this turn are sent now; over IPv6 they only reach the loopback socket, so
    // the bridge must be pumped after the flush.
    enet_host_flush(host_);
    if (bridge_) bridge_->Pump(BridgeClockMs());
  }

  // The host (or the lobby) took the connection.
  bool answered() const { return answered_; }
  // Why the stream is over (the host or the lobby gone, or a refusal), or empty.
  const std::string& gone() const { return gone_; }

  // Says goodbye (once) and lets go.
  void Close() {
    // Both branches clear what they release, so a second call, such as the destructor's, does
    // nothing.
    if (link_) {
      Message bye;
      bye.kind = MessageKind::Bye;
      bye.bye = ByeReason::Left;
      link_->Send(bye, true);
      link_->Close(200);
      link_.reset();
    }
    if (host_ != nullptr) {
      if (lobby_ != nullptr) {
        LobbyMessage bye;
        bye.kind = LobbyKind::Bye;
        tell(bye);
        // The disconnect waits until the queued goodbye has gone, and the loop below services the
        // host for up to 200 ms until the lobby confirms it.
        enet_peer_disconnect_later(lobby_, 0);
        ENetEvent e;
        for (const uint32_t until = now() + 200;
             before(until) && ServiceWithBridge(host_, bridge_.get(), &e, 10) >= 0;) {
          if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
          if (e.type == ENET_EVENT_TYPE_DISCONNECT) break;
        }
      }
      enet_host_destroy(host_);
      host_ = nullptr;
      lobby_ = nullptr;
      bridge_.reset();
    }
  }

 private:
  enum class Stage { Connecting, Listing, Watching };

  void pollHost(uint32_t waitMs, WatchFeed& feed) {
    Message m;
    for (int events = 0; events < 256; ++events, waitMs = 0) {
      const EnetLink::Event e = link_->Service(waitMs, m);
      if (e == EnetLink::Event::None) return;
      if (e == EnetLink::Event::Connected) {
        answered_ = true;
        Message watch;
        watch.kind = MessageKind::Watch;
        watch.fingerprint = fingerprint_;
        link_->Send(watch, true);
      } else if (e == EnetLink::Event::Disconnected) {
        if (gone_.empty()) gone_ = "the host closed the connection";
      } else if (m.kind == MessageKind::Welcome && m.refused != RefuseReason::None) {
        if (gone_.empty()) gone_ = refusalText(m.refused);
      } else {
        feed.Take(m);
      }
    }
  }

  void tell(const LobbyMessage& m) {
    if (lobby_ == nullptr) return;
    const std::vector<uint8_t> bytes = EncodeLobbyMessage(m);
    // ENet copies the bytes, so the vector may die here. A successful send hands the packet to
    // ENet; only after a failed one is it ours to destroy.
    ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (p != nullptr && enet_peer_send(lobby_, kLobbyChannel, p) != 0) enet_packet_destroy(p);
  }

  void list(uint16_t first) {
    LobbyMessage ask;
    ask.kind = LobbyKind::ListMatches;
    ask.first = first;
    tell(ask);
    listed_ = false;
    // The count of fitting matches runs on across pages and restarts with page one: for the third
    // match, two on the first page and one on the next make three.
    if (first == 0) fitting_ = 0;
  }

  void heardLobby(const LobbyMessage& m, WatchFeed& feed) {
    switch (m.kind) {
      case LobbyKind::Registered:
        if (stage_ != Stage::Connecting) return;
        stage_ = Stage::Listing;
        list(0);
        return;
      case LobbyKind::Matches: {
        if (stage_ != Stage::Listing) return;
        // The Nth match of those that play this content, page after page.
        for (const ListedMatch& l : m.matches) {
          if (l.matchVersion != kProtocolVersion || l.fingerprint != fingerprint_) continue;
          if (++fitting_ == options_.nth) {
            LobbyMessage watch;
            watch.kind = LobbyKind::Watch;
            watch.match = l.id;
            tell(watch);
            stage_ = Stage::Watching;
            return;
          }
        }
        // A page of 16 from first 0 out of 20 asks again from 16; the next 4 reach 20 and end the
        // listing. An empty page ends it too, or the same page would be asked for without pause.
        const size_t next = size_t(m.first) + m.matches.size();
        if (!m.matches.empty() && next < m.total) {
          list(uint16_t(next));
        } else {
          listed_ = true;  // none yet: asked again in a while
          listedMs_ = now();
        }
        return;
      }
      case LobbyKind::Stream: {
        Message s;
        if (stage_ == Stage::Watching && DecodeMessage(m.payload.data(), m.payload.size(), s))
          feed.Take(s);
        else
          ++feed.ignored;
        return;
      }
      case LobbyKind::Error:
        if (gone_.empty()) gone_ = LobbyErrorText(m.error);
        return;
      default:
        return;
    }
  }

  WatchOptions options_;
  uint64_t fingerprint_ = 0;
  std::unique_ptr<EnetLink> link_;  // straight from the host
  ENetHost* host_ = nullptr;        // through a lobby
  std::unique_ptr<UdpBridge> bridge_;  // a lobby over IPv6
  ENetPeer* lobby_ = nullptr;
  Stage stage_ = Stage::Connecting;
  bool listed_ = false;
  uint32_t listedMs_ = 0;
  int32_t fitting_ = 0;
  bool answered_ = false;
  std::string gone_;
};

}  // namespace

std::string WatchNamesLine(const char* first, const char* second) {
  std::string line;
  // The separator goes in only after some text: "red" and "blue" give "RED VS BLUE", while an
  // empty first name gives just the second.
  for (const char* name : {first, second}) {
    if (!line.empty()) line += " VS ";
    for (const char* c = name; *c != '\0'; ++c)
      line += char(std::toupper(static_cast<unsigned char>(*c)));
  }
  return line;
}

// Keeps play delay frames behind the stream. With a delay of 120 and 100 frames waiting it returns
// 0, or 1 once the match has ended, so that the tail plays out. Far behind, it returns the excess
// over delay, capped at kWatchCatchUpSteps; the slack keeps small bursts from causing catch-ups.
// The result never exceeds received minus played, which lets the caller index frames without a
// check.
int32_t WatchSteps(uint32_t received, uint32_t played, bool ended, uint32_t delay) {
  if (played >= received) return 0;
  const uint32_t behind = received - played;
  if (behind > delay + kWatchSlackFrames)
    return int32_t(std::min<uint32_t>(behind - delay, kWatchCatchUpSteps));
  return behind >= delay || ended ? 1 : 0;
}

void WatchFeed::Take(const Message& m) {
  switch (m.kind) {
    case MessageKind::WatchStart:
      // The same battle's start again is a lobby's stream starting over; another's ends ours.
      if (!started) {
        started = true;
        start = m;
      } else if (m.round != start.round) {
        ended = true;
      }
      return;
    case MessageKind::WatchInputs: {
      // A batch starting past the end would leave a gap, and one missing input would send the
      // replayed fight off course, so it is refused whole.
      if (!started || ended || m.firstFrame > frames.size()) {
        ++ignored;
        return;
      }
      // Batches may overlap what is held: with 10 frames held, a batch of 5 from frame 7 skips 3
      // and adds two, making 12. A batch wholly known adds none.
      const size_t skip = frames.size() - m.firstFrame;
      for (size_t i = skip; i < m.frames.size() && frames.size() < kMaxWatchedFrame; ++i)
        frames.push_back(m.frames[i]);
      return;
    }
    case MessageKind::WatchEnd:
      if (!started || ended) {
        ++ignored;
        return;
      }
      ended = true;
      endFrames = m.frame;
      return;
    default:
      ++ignored;
      return;
  }
}

// False with error means that no battle could be started; once it plays, the outcome and any
// reason for stopping go into result and the return is true. Leaving or closing the window while
// waiting also returns true.
bool WatchMatch(const WatchOptions& options, bool headless, WatchResult& result,
                std::string& error) {
  result = {};
  const uint64_t fingerprint = ManifestDigest(MatchManifest());
  WatchConnection connection;
  if (!connection.Start(options, fingerprint, error)) return false;
  WatchFeed feed;
  // The battle's start: found and sent within a while, the window kept alive meanwhile; a host
  // or lobby that does not answer at all is given up on sooner.
  const uint32_t from = now();
  // In the window, meanwhile: what it connects to, in the menu's mode and font.
  TextFont menuFont = {};
  std::vector<std::string> lines = {kWatchTexts[0]};
  if (!headless) {
    const std::vector<std::string> to = WaitingLines(false, options.address, options.port);
    lines.insert(lines.end(), to.begin(), to.end());
    lines.push_back(kOnlineTexts[kEscapeGivesUp]);
    if (DDSwitchMode(800, 600, ModeSwitchCaller::Menu))
      LoadTextFont(menuFont, kMenuTextFontPath, kMenuFontPath);
  }
  struct FontGoes {
    TextFont& font;
    ~FontGoes() { Free_TextFont(font); }
  } menuFontGoes{menuFont};
  for (const uint32_t until = from + kWatchFindMs;
       !feed.started && connection.gone().empty() && before(until);) {
    if (!connection.answered() && now() - from > kConnectAnswerMs) {
      error = options.viaLobby
                  ? "the lobby did not answer"
                  : "nobody answered at " + EndpointText(options.address, options.port);
      return false;
    }
    if (!headless) {
      BeginFrame();
      if (display.back != nullptr) {
        DDClearSurface(display.back);
        int32_t y = 200;
        for (const std::string& l : lines) Put_Text(400, y += 48, l.c_str(), 'c', menuFont);
        FlipOrLog();
      }
      int32_t code = 0;
      if (!FrameWait(code)) {
        result.closed = true;
        result.exitCode = code;
        return true;
      }
      DIReadKeys();
      if ((input.keyState[DIK_ESCAPE] & 0x80) != 0) {
        result.message = "you left";
        return true;
      }
    }
    connection.Poll(10, feed);
  }
  Free_TextFont(menuFont);
  if (!feed.started) {
    error = !connection.gone().empty() ? connection.gone()
            : options.viaLobby         ? "no live match of this content to watch"
                                       : "the host sent no battle to watch";
    return false;
  }
  const Message& start = feed.start;
  if (start.version != kProtocolVersion || start.fingerprint != fingerprint) {
    error = "the match plays other characters, roster or stages";
    return false;
  }
  // These numbers come from the network and index roster.entries below, so they are checked first.
  if (start.character >= roster.count || start.other >= roster.count) {
    error = "the match's fighters are not in this roster";
    return false;
  }
  ReplayHeader header;
  header.character1 = start.character;
  header.character2 = start.other;
  header.humans = start.humans;
  header.random = start.random;
  header.date = int64_t(start.date);
  header.computer[0] = start.computer[0];
  header.computer[1] = start.computer[1];
  // The viewer's font is read before the fight loads, so that it is none of the fight's files.
  TextFont font = {};
  if (!headless) LoadTextFont(font, kBattleTextFontPath, kBattleFontPath);
  auto fight = std::make_unique<Fight>();
  // Each return after the fight is made goes through here. inView points into the fight, so it is
  // cleared before the fight is destroyed on return.
  auto finish = [&](bool ok) {
    Free_TextFont(font);
    fight->Release();
    fights.inView = nullptr;
    connection.Close();
    return ok;
  };
  if (!StartRecordedFight(header, fights, *fight, error)) return finish(false);
  if (!headless) fight->StartMusic();
  fights.inView = &fight->state;
  ReplayRecorder recorder;
  recorder.Begin(header.character1, header.character2, header.humans, header.random,
                 fight->loadingFrom(), header.date);
  recorder.SetComputer(header.computer[0], header.computer[1]);
  recorder.SetMode(ReplayMode::Online);
  const std::string names = WatchNamesLine(roster.entries[header.character1].name,
                                           roster.entries[header.character2].name);

  uint32_t played = 0;
  size_t had = 0;
  uint32_t heardMs = now();
  bool running = true;
  while (running) {
    if (!headless) BeginFrame();
    connection.Poll(0, feed);
    // Frames are only appended, so a changed size means new input and restarts the silence clock.
    // The size of the first arrival is kept as the backlog.
    if (feed.frames.size() != had) {
      if (had == 0) result.backlog = uint32_t(feed.frames.size());
      had = feed.frames.size();
      heardMs = now();
    }
    const bool ended = feed.ended || !connection.gone().empty();
    // Once the end is known, only the frames the players keep are played.
    uint32_t received = uint32_t(feed.frames.size());
    // With 500 frames here and an end at 480, the last 20 are not played.
    if (feed.ended && feed.endFrames > 0) received = std::min(received, feed.endFrames);
    // The end alone does not stop play: frames still waiting are played out first. A lost
    // connection is treated likewise but leaves its reason in message.
    if (ended && played >= received) {
      if (!feed.ended) result.message = connection.gone();
      break;
    }
    if (!ended && now() - heardMs > kWatchSilenceMs) {
      result.message = "the match's stream stopped";
      break;
    }
    const int32_t steps = WatchSteps(received, played, ended, options.delayFrames);
    if (steps > 1) ++result.catchUps;
    // Several steps in one turn share a single drawn picture, which is how the viewer catches up.
    // The step that ends the fight is recorded and counted too.
    for (int32_t i = 0; i < steps && running; ++i) {
      const FrameInput& in = feed.frames[played];
      running = StepRecordedFrame(*fight, in, !headless);
      recorder.Frame(in, fight->state);
      ++played;
    }
    result.finished = !running;
    if (headless) {
      // Without a window nothing paces the loop, so it waits briefly on the network instead of
      // spinning when there is nothing to play.
      if (steps == 0) connection.Poll(2, feed);
      continue;
    }
    DIReadKeys();
    if ((input.keyState[DIK_ESCAPE] & 0x80) != 0) {
      result.message = "you left";
      break;
    }
    const char* line = kWatchTexts[steps > 1 ? 1 : 0];
    // A failure to draw ends the viewing but not the call: the text moves to result.message and
    // error is cleared, as the function still returns true.
    if (!ShowRecordedFrame(*fight, fights, line, font, error, names.c_str(), played > 0)) {
      result.message = error;
      error.clear();
      break;
    }
    int32_t code = 0;
    if (!FrameWait(code)) {
      result.closed = true;
      result.exitCode = code;
      break;
    }
  }
  if (!headless) DMStopMusic();
  std::string why;
  if (!recorder.Finish(why)) std::fprintf(stderr, "vantorel: the replay: %s\n", why.c_str());
  result.frames = int32_t(played);
  result.life1 = fight->state.warriors[0].status.life;
  result.life2 = fight->state.warriors[1].status.life;
  // Equal life leaves result.result at its starting value, as does a battle left before its end.
  if (result.finished && result.life1 != result.life2)
    result.result = result.life1 > result.life2 ? 1 : 2;
  return finish(true);
}

int RunWatch(const WatchOptions& options) {
  if (!StartUp()) return 1;
  WatchResult r;
  std::string error;
  // Once the program has started, a failure or an early end still leads to the title screen; only
  // a closed window shuts down and returns its exit code.
  if (!WatchMatch(options, false, r, error)) {
    ReportFailure(error);
  } else if (!r.message.empty() && !r.closed) {
    std::fprintf(stderr, "vantorel: %s\n", r.message.c_str());
  }
  if (r.closed) {
    ShutDown();
    return r.exitCode;
  }
  return ContinueToTitle();
}
