// The online screen: its list, the typed fields and their letter grid, and the waits before a
// match.
#include "netplay/online_screen.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include "content/content_manifest.h"
#include "frontend/options_menu.h"
#include "graphics/display.h"
#include "graphics/text_font.h"
#include "input/key_files.h"
#include "input/key_names.h"
#include "input/keyboard.h"
#include "netplay/packets.h"
#include "netplay/watch.h"
#include "shell/frame_pacing.h"

// Draws the online list and turns the entry chosen there into a match or a watched one. OnlineMenu
// draws a frame, reads the presses and hands the chosen entry to runEntry, whose ways in fill an
// OnlineOptions and end in play, except for watching, which goes to WatchMatch. The string that
// comes back is the note shown under the list, empty when there is nothing to say; a closed window
// travels apart from it, in the closed flag. The screens share this setup (lobby, ports, hooks)
// and the global display and input. Each screen's PressReader needs begin before its first read.
OnlineScreenSetup onlineScreen;

namespace {

constexpr int32_t kWidth = 800;
constexpr int32_t kHeight = 600;
constexpr int32_t kCentre = kWidth / 2;
constexpr uint8_t kKeyBack = 0x0E;  // Backspace
constexpr uint8_t kKeyLeft = 0xCB;
constexpr uint8_t kKeyRight = 0xCD;
constexpr int32_t kGridColumns = 10;
constexpr int32_t kCellWidth = 56;
// The longest a wait at the lobby lasts on this screen (the lobby's own expiry comes first).
constexpr uint32_t kLobbyScreenWaitMs = 10 * 60 * 1000;

// Wraps after about 49 days, so deadlines must be tested on the signed difference of two values,
// not by comparing them directly.
uint32_t now() {
  return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

const char* text(OnlineScreenText t) {
  return kOnlineScreenTexts[t];
}

// Code 0 means no key is bound, so it never counts as held; the top bit of a key's byte is the
// held state.
bool down(const uint8_t* state, uint8_t code) {
  return code != 0 && (state[code] & 0x80) != 0;
}

// The screen's two fonts: the menu's, and the battle's for long lines (the menu's stands in for
// it when its list is missing).
struct Fonts {
  TextFont menu = {};
  TextFont small = {};
  // Returns a reference to one of the two members, so a caller can compare addresses to learn
  // which font it was given.
  const TextFont& forLong() const { return small.listed ? small : menu; }
};

// One frame's presses: keys and pad buttons that went down since the frame before.
struct Presses {
  bool up = false, down = false, left = false, right = false;
  bool choose = false;        // Return, player one's Fist, pad button 1
  bool back = false;          // Escape, player one's Foot, pad button 2
  bool pick = false;          // the letter grid's cell: Space, pad button 1
  bool erase = false;         // Backspace, pad button 2
  // Set only while typing; elsewhere the same button sets back directly.
  bool padBack = false;       // pad button 2 (in a field with nothing typed: back)
  std::vector<uint8_t> keys;  // every key that went down
};

// Reads the keyboard (every tap seen once) and the first pad, a frame at a time.
class PressReader {
 public:
  // A screen opening: what is held now (the key that opened it) is not pressed.
  void begin() {
    // The keyboard is read once here so that before_ starts from what is held now. Without it, the
    // Return that opened a screen would count as a press in that screen's first frame.
    DIForgetPresses();
    DIReadMenuKeys();
    std::memcpy(before_, input.keyState, sizeof before_);
    JoyRead(1);
    // A pad that can't be read counts as having no button down and its stick centred, here and in
    // read.
    padBefore_ = input.joyResult == 0 ? input.joyPressed : 0;
    directionBefore_ = input.joyResult == 0 ? input.joyDirection : kJoyCentre;
    // Player one's keys move and choose too, outside the typed fields.
    std::memset(p1_, 0, sizeof p1_);
    // Opened only to see that the file is there. When it is missing the codes stay 0, which down
    // refuses, so player one's keys simply do nothing here.
    if (FILE* f = std::fopen(kPlayerKeyFiles[0], "rb")) {
      std::fclose(f);
      ReadKeyCodes(kPlayerKeyFiles[0], p1_, kKeyBindings);
    }
  }
  // False when the keyboard failed.
  bool read(Presses& p, bool typing) {
    // Compares this frame's state with the last one kept, so a key held down gives one press. On a
    // keyboard failure p is left empty and the callers leave their screen.
    p = {};
    if (DIReadMenuKeys() != kOk) return false;
    const uint8_t* now = input.keyState;
    auto pressed = [&](uint8_t code) { return down(now, code) && !down(before_, code); };
    for (int c = 1; c < 256; ++c)
      if (pressed(uint8_t(c))) p.keys.push_back(uint8_t(c));
    // Player one's keys are muted while typing, since they may be letters the player wants in the
    // field. The mask keeps the index within the 256 key states.
    auto own = [&](int i) { return !typing && pressed(uint8_t(p1_[i] & 0xFF)); };
    p.up = pressed(DIK_UP) || own(0);
    p.down = pressed(DIK_DOWN) || own(1);
    p.left = pressed(kKeyLeft) || own(2);
    p.right = pressed(kKeyRight) || own(3);
    // Space chooses in the lists but picks a grid cell in a typed field, so one tap never does
    // both.
    p.choose = pressed(DIK_RETURN) || own(4) || (!typing && pressed(DIK_SPACE));
    p.back = pressed(DIK_ESCAPE) || own(5);
    p.pick = typing && pressed(DIK_SPACE);
    p.erase = pressed(kKeyBack);
    // Must come after every test above: pressed compares against before_, and copying first would
    // make each key look already held.
    std::memcpy(before_, now, sizeof before_);
    JoyRead(1);
    const bool plugged = input.joyResult == 0;
    const uint32_t buttons = plugged ? input.joyPressed : 0;
    const int32_t direction = plugged ? input.joyDirection : kJoyCentre;
    // Keeps the bits set now and clear before: with button 1 held (1) and button 2 added (3), 3 &
    // ~1 leaves 2, the new button alone.
    const uint32_t newButtons = buttons & ~padBefore_;
    // A direction counts only when it changes, so a stick held up moves one entry. Diagonals set
    // both axes, so rolling from up to up-left gives another up along with the left.
    if (direction != directionBefore_) {
      p.up |= direction == kJoyUp || direction == kJoyUpLeft || direction == kJoyUpRight;
      p.down |= direction == kJoyDown || direction == kJoyDownLeft || direction == kJoyDownRight;
      p.left |= direction == kJoyLeft || direction == kJoyUpLeft || direction == kJoyDownLeft;
      p.right |= direction == kJoyRight || direction == kJoyUpRight || direction == kJoyDownRight;
    }
    if (typing) {
      p.pick |= (newButtons & 1u) != 0;
      // One button both erases and leaves; typeField decides which, by whether anything is typed.
      p.erase |= (newButtons & 2u) != 0;
      p.padBack = (newButtons & 2u) != 0;
    } else {
      p.choose |= (newButtons & 1u) != 0;
      p.back |= (newButtons & 2u) != 0;
    }
    padBefore_ = buttons;
    directionBefore_ = direction;
    return true;
  }

 private:
  uint8_t before_[256] = {};
  uint32_t padBefore_ = 0;
  int32_t directionBefore_ = kJoyCentre;
  int32_t p1_[kKeyBindings] = {};
};

bool flip() {
  return display.primary != nullptr && display.primary->Flip(nullptr, platform::DDFLIP_WAIT) == kOk;
}

// Shows the frame drawn and waits for the next; false when the window was closed.
bool endFrame() {
  // A failed flip is ignored: only the wait decides whether the screen goes on. The exit code is
  // dropped, as OnlineMenu needs only to know that it must stop.
  flip();
  int32_t exitCode = 0;
  return FrameWait(exitCode);
}

// Fills the bar behind a chosen entry. It must be drawn before the entry's text, which it would
// otherwise cover.
void highlight(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  platform::Rect r;
  r.left = left;
  r.top = top;
  r.right = right;
  r.bottom = bottom;
  platform::BltFx fx;
  fx.fillColor = 0xFFFF;
  if (display.back != nullptr)
    display.back->Blt(&r, nullptr, nullptr, platform::DDBLT_COLORFILL, &fx);
}

// A text `scale` times its size, centred at cx: drawn at the screen's top left (what was there
// kept aside and put back), then copied up.
void putBig(const std::string& line, int32_t cx, int32_t y, int32_t scale, const TextFont& font) {
  platform::Surface* back = display.back;
  if (back == nullptr) return;
  // A long line (an address typed) is drawn as large as fits.
  while (scale > 1 && Text_Width(line.c_str(), font) * scale > display.width) --scale;
  // Even at scale 1 a line can be wider than the screen; the clamps keep the borrowed corner
  // within the surface.
  const int32_t w = std::min(Text_Width(line.c_str(), font), display.width);
  const int32_t h = std::min(font.max_height, display.height);
  std::vector<uint16_t> kept(size_t(w * h)), ink(size_t(w * h));
  for (int32_t j = 0; j < h; ++j)
    for (int32_t i = 0; i < w; ++i) {
      // The corner is cleared to 0 so that after the text is drawn, any pixel that isn't 0 belongs
      // to a letter.
      kept[size_t(j * w + i)] = back->row(j)[i];
      back->row(j)[i] = 0;
    }
  Put_Text(0, 0, line.c_str(), 'l', font);
  for (int32_t j = 0; j < h; ++j)
    for (int32_t i = 0; i < w; ++i) {
      // The corner is put back before the enlarged copy is drawn, because that copy may cover the
      // same corner and would be overwritten by a later restore.
      ink[size_t(j * w + i)] = back->row(j)[i];
      back->row(j)[i] = kept[size_t(j * w + i)];
    }
  // Centres the enlarged width: a text 100 wide at scale 2 about 400 starts at 300 and ends at
  // 499.
  const int32_t left = cx - w * scale / 2;
  for (int32_t j = 0; j < h * scale; ++j) {
    const int32_t row = y + j;
    // Rows and columns off the screen are skipped one by one, so a text partly outside is cut
    // rather than written past the surface.
    if (row < 0 || row >= display.height) continue;
    uint16_t* out = back->row(row);
    for (int32_t i = 0; i < w * scale; ++i) {
      const int32_t x = left + i;
      // Each source pixel becomes a square of scale by scale: at scale 3, columns 0 to 2 read
      // source column 0 and 3 to 5 read column 1.
      const uint16_t p = ink[size_t((j / scale) * w + i / scale)];
      if (x >= 0 && x < display.width && p != 0) out[x] = p;
    }
  }
}

// Centred lines from y down; the y after them.
int32_t putLines(const std::vector<std::string>& lines, int32_t y, const TextFont& font) {
  // An empty string still moves y down, which is how callers leave a blank line.
  for (const std::string& l : lines) {
    Put_Text(kCentre, y, l.c_str(), 'c', font);
    y += font.max_height;
  }
  return y;
}

// Lines of the small font, drawn three times its size (as large as fits), centred from y down.
int32_t putLongLines(const std::vector<std::string>& lines, int32_t y, const Fonts& fonts) {
  const TextFont& font = fonts.forLong();
  // Only the small font is enlarged; when the menu's font stands in for it, it is drawn at its own
  // size.
  const int32_t scale = font.listed && &font == &fonts.small ? 3 : 1;
  for (const std::string& l : lines) {
    putBig(l, kCentre, y, scale, font);
    // Advances by the full scale even when putBig had to shrink the line, so the lines keep an
    // even spacing.
    y += font.max_height * scale + 2;
  }
  return y;
}

// Runs a match; a message to show under the list when it could not start. closed: the window
// was closed.
std::string play(const OnlineOptions& options, bool& closed) {
  // When the setup supplies its own play, it replaces the real match: its result is taken as
  // closed, and no message comes back.
  if (onlineScreen.play) {
    closed = onlineScreen.play(options);
    return "";
  }
  int32_t exitCode = 0;
  std::string error;
  if (!PlayOnlineMatch(options, closed, exitCode, error)) return error;
  return "";
}

// A field typed on the keyboard or picked from the letter grid; true with the text accepted.
bool typeField(const Fonts& fonts, bool code, std::string& typed, bool& closed) {
  const TextFont& font = fonts.menu;
  const std::string cells = code ? std::string(kCodeAlphabet) : std::string(kAddressCharacters);
  const int32_t cellCount = int32_t(cells.size()) + 2;  // and DEL, OK
  const size_t most = code ? kCodeLetters : kMaxTypedAddress;
  // Rounds up, so a partly filled last row counts: 31 cells give (31 + 9) / 10 = 4 rows, and DEL
  // and OK go on the row below.
  const int32_t rows = int32_t(cells.size() + kGridColumns - 1) / kGridColumns;  // of letters
  int32_t cursor = 0;
  bool refused = false;
  PressReader reader;
  reader.begin();
  // Runs the same parse the caller relies on later and throws its result away, so a true return
  // from typeField means the text will parse again. A failure is remembered in refused and drawn
  // from the next frame on.
  auto accept = [&] {
    MatchCode parsed{};
    OnlineOptions options;
    refused = code ? !ParseMatchCode(typed, parsed) : !OnlineJoinOptions(typed, options);
    return !refused;
  };
  for (;;) {
    BeginFrame();
    DDClearSurface(display.back);
    const int32_t h = font.max_height;
    // The underscore shows where the next character goes, and keeps the line visible while nothing
    // is typed.
    const std::string shown = typed + "_";
    // Measured at single size: text that fits goes to putBig, which halves its size if doubling is
    // too wide; anything longer falls back to the long-line font.
    if (Text_Width(shown.c_str(), font) <= kWidth)
      putBig(shown, kCentre, 40 + h, 2, font);
    else
      Put_Text(kCentre, 40 + h, shown.c_str(), 'c', fonts.forLong());
    Put_Text(kCentre, 20, text(code ? kTypeTheCode : kTypeTheAddress), 'c', font);
    const int32_t gridTop = 30 + 3 * h;
    // Ten columns of 56 make 560, so the grid starts at 400 - 280 = 120.
    const int32_t gridLeft = kCentre - kGridColumns * kCellWidth / 2;
    for (int32_t i = 0; i < cellCount; ++i) {
      // The letters in rows; DEL and OK apart on a row of their own, under them.
      const bool letter = i < int32_t(cells.size());
      const int32_t special = i - int32_t(cells.size());
      // DEL and OK sit two cells either side of the middle: their cells start at 260 and 484, so
      // their labels are centred on 288 and 512.
      const int32_t x = letter ? gridLeft + (i % kGridColumns) * kCellWidth
                               : kCentre - kCellWidth / 2 + (special == 0 ? -2 : 2) * kCellWidth;
      const int32_t y = gridTop + (letter ? i / kGridColumns : rows) * h;
      const char* label = i < int32_t(cells.size())    ? nullptr
                          : i == int32_t(cells.size()) ? text(kDelete)
                                                       : text(kDone);
      // Kept as a named string because the label drawn below may point into it.
      const std::string one(1, i < int32_t(cells.size()) ? cells[size_t(i)] : ' ');
      const char* shown = label != nullptr ? label : one.c_str();
      if (i == cursor) {
        // At least half a cell wide, so a narrow mark such as a full stop still shows a visible
        // bar.
        const int32_t w = std::max(Text_Width(shown, font), kCellWidth / 2);
        highlight(x + kCellWidth / 2 - w / 2, y, x + kCellWidth / 2 + w / 2, y + h);
      }
      Put_Text(x + kCellWidth / 2, y, shown, 'c', font);
    }
    // The help at the foot of the screen, a refusal over it.
    putLines({text(kTypeOrPick), text(kReturnJoins), text(kPadHelp), text(kEscapeGoesBack)},
             kHeight - 4 * h, font);
    if (refused)
      Put_Text(kCentre, kHeight - 5 * h - h / 4, text(code ? kNotACode : kNotAnAddress), 'c', font);
    if (!endFrame()) {
      closed = true;
      return false;
    }
    Presses p;
    if (!reader.read(p, true)) return false;
    // Tested before anything is erased: the pad press that removes the last character therefore
    // doesn't also leave the field; the next one does.
    if (p.back || (p.padBack && typed.empty())) return false;
    for (uint8_t k : p.keys) {
      // Gives 0 for keys outside this field's characters, so arrows and Return add nothing.
      // Characters past the field's limit are dropped.
      const char c = TypedCharacter(k, cells.c_str());
      if (c != 0 && typed.size() < most) {
        typed += c;
        refused = false;
      }
    }
    if (p.erase && !typed.empty()) typed.pop_back();
    // Adding the count before taking one away keeps the value from going negative, so left from
    // cell 0 reaches OK.
    if (p.left) cursor = (cursor + cellCount - 1) % cellCount;
    if (p.right) cursor = (cursor + 1) % cellCount;
    // Up and down move ten cells by index and wrap over the whole grid, so the column can change:
    // with 33 cells, up from 3 gives (3 + 33 - 10) % 33 = 26, and down from 26 returns to 3.
    if (p.up) cursor = (cursor + cellCount - kGridColumns % cellCount) % cellCount;
    if (p.down) cursor = (cursor + kGridColumns) % cellCount;
    if (p.pick) {
      if (cursor < int32_t(cells.size())) {
        if (typed.size() < most) typed += cells[size_t(cursor)];
        refused = false;
      } else if (cursor == int32_t(cells.size())) {
        if (!typed.empty()) typed.pop_back();
      } else if (accept()) {
        return true;
      }
    }
    // While typing only Return sets choose, so it accepts the text wherever the grid's cursor
    // stands. A refused text keeps the loop going, with the field as it was.
    if (p.choose && accept()) return true;
  }
}

// Meets the opponent through the lobby, showing how far it got; Escape gives up. A message for
// the list when it did not come to a match.
std::string meetThroughLobby(const Fonts& fonts, LobbyRequest::Way way, const std::string& code,
                             bool& closed) {
  const TextFont& font = fonts.menu;
  LobbyRequest request;
  std::string error;
  // This call resets the request before filling it, so the port mapping has to be set after it or
  // it would be lost.
  if (!OnlineLobbyRequest(onlineScreen.lobby, way, code, request, error)) return error;
  // A side the lobby makes host opens its router while it waits there (the game, not tests).
  request.portMapping = onlineScreen.portMapping;
  LobbyClient client;
  if (!client.Start(request, error)) return error;
  PressReader reader;
  reader.begin();
  // The signed difference keeps the deadline right across the clock's wrap: started 296 ms before
  // it, until is 599704, yet until - now() is still 600000.
  for (const uint32_t until = now() + kLobbyScreenWaitMs; int32_t(until - now()) > 0;) {
    client.Poll(1);
    // Failure and success are both checked straight after the poll, so neither waits for another
    // frame to be drawn.
    if (client.stage() == LobbyClient::Stage::Failed) return client.error();
    if (client.stage() == LobbyClient::Stage::Ready) break;
    BeginFrame();
    DDClearSurface(display.back);
    const LobbyClient::Stage stage = client.stage();
    const OnlineScreenText doing =
        stage == LobbyClient::Stage::Connecting || stage == LobbyClient::Stage::Registering
            ? kAskingTheLobby
        : stage == LobbyClient::Stage::Waiting
            ? (way == LobbyRequest::Way::Quick ? kLookingForAnOpponent : kJoiningTheMatch)
            : kOpeningTheWay;
    putLines({text(doing), onlineScreen.lobby, "", kOnlineTexts[kEscapeGivesUp]}, 200, font);
    if (!endFrame()) {
      closed = true;
      return "";
    }
    Presses p;
    if (!reader.read(p, false) || p.back) return "";
  }
  // The loop ends by break when ready and by its condition when time runs out, so any other stage
  // here means the time is up.
  if (client.stage() != LobbyClient::Stage::Ready) return "nobody came through the lobby in time";
  OnlineOptions options;
  // Which side hosts is the lobby client's answer, not the way chosen: a player who joined may be
  // made the host.
  options.host = client.hosting();
  options.path = client.path();
  options.link = client.TakeLink();
  // The two sides take different seeds for the simulated network, 1 hosting and 2 joining, as the
  // other ways in do.
  options.network.seed = options.host ? 1 : 2;
  return play(options, closed);
}

// What the host's waiting screen keeps from frame to frame.
struct HostWait {
  PressReader pad;  // the first pad's second button gives up, as Escape does
  // Null when no lobby is set or once it has failed; lobbyProblem then holds the reason in the
  // second case.
  std::unique_ptr<LobbyClient> lobby;
  std::string lobbyProblem;
  NearbyAnswerer nearby;
  bool started = false;
  std::vector<std::string> local;
};

std::string hostMatch(const Fonts& fonts, bool& closed) {
  OnlineOptions options;
  options.host = true;
  options.port = onlineScreen.matchPort;
  options.portMapping = onlineScreen.portMapping;
  options.network.seed = 1;
  // Shared because a std::function must be copyable and HostWait, holding a unique_ptr, is not.
  // Copies of the callback then also work on one state.
  auto wait = std::make_shared<HostWait>();
  // The fonts are captured by reference: they belong to OnlineMenu, which stays on the stack and
  // frees them only after the match has returned.
  options.waitingScreen = [wait, &fonts](const std::string& note, std::shared_ptr<EnetLink>& met,
                                         bool& hosting, MatchPath& path) -> bool {
    HostWait& w = *wait;
    // The set-up is put off to the first frame of waiting, so nothing is opened for a match that
    // never gets that far.
    if (!w.started) {
      w.started = true;
      w.pad.begin();
      w.local = LocalAddresses();
      std::string error;
      // Games on the local network asking find this one; without the port they do not.
      w.nearby.Open(onlineScreen.discoveryPort,
                    {onlineScreen.matchPort, kProtocolVersion, ThisMachineName()}, error);
      if (!onlineScreen.lobby.empty()) {
        LobbyRequest request;
        w.lobby = std::make_unique<LobbyClient>();
        // The empty code is accepted because only JoinCode parses it. If either step fails the
        // reason is kept and the lobby dropped, and the host goes on waiting for direct joiners.
        if (!OnlineLobbyRequest(onlineScreen.lobby, LobbyRequest::Way::HostCode, "", request,
                                error) ||
            !w.lobby->Start(request, error)) {
          w.lobbyProblem = error;
          w.lobby.reset();
        }
      }
    }
    w.nearby.Poll(now());
    std::string seen;
    if (w.lobby) {
      w.lobby->Poll(0);
      // Port 0 means the lobby hasn't yet told where it sees this side, and the PUBLIC line is
      // left out until then.
      if (w.lobby->seenByLobby().port != 0) {
        seen = EndpointText(w.lobby->seenByLobby());
        // Cuts the text at its last colon, leaving the address without its port; searching from
        // the end spares the colons within an IPv6 address. The PORT line gives the match's port
        // instead.
        seen.resize(seen.rfind(':'));
      }
      if (w.lobby->stage() == LobbyClient::Stage::Ready) {
        hosting = w.lobby->hosting();
        path = w.lobby->path();
        met = w.lobby->TakeLink();
      } else if (w.lobby->stage() == LobbyClient::Stage::Failed) {
        // The reason is copied out before the reset destroys the client that holds it.
        w.lobbyProblem = w.lobby->error();
        w.lobby.reset();
      }
    }
    // Only draws: unlike the loops of the other screens, this neither begins nor ends a frame,
    // since it is called once for each frame the host waits.
    DDClearSurface(display.back);
    const TextFont& font = fonts.menu;
    const int32_t h = font.max_height;
    int32_t y = 20;
    if (w.lobby && !w.lobby->code().empty()) {
      putBig(w.lobby->code(), kCentre, y + h, kCodeScale, font);
      Put_Text(kCentre, y, text(kYourMatchCode), 'c', font);
      y += 6 * h;
      Put_Text(kCentre, y, text(kGiveItToYourOpponent), 'c', font);
    } else if (w.lobby) {
      Put_Text(kCentre, y, text(kAskingTheLobby), 'c', font);
    } else if (!w.lobbyProblem.empty()) {
      // Steps back to the last line's top, where the one-line cases leave y, so the common gap of
      // two lines below fits both. With a line height of 20, two lines from 20 end at 60, give 40
      // here, and the next text starts at 80.
      y = putLines(OnlineNoteLines(w.lobbyProblem), y, font) - h;
    } else {
      Put_Text(kCentre, y, text(kNoLobbySet), 'c', font);
      y += h;
      Put_Text(kCentre, y, text(kSeeSettings), 'c', font);
    }
    y += 2 * h;
    Put_Text(kCentre, y, text(kOrJoinDirectlyAt), 'c', font);
    y = putLongLines(DirectPlayLines(w.local, seen, onlineScreen.matchPort), y + h, fonts);
    y = putLines(OnlineNoteLines(note), y, font);
    Put_Text(kCentre, kHeight - h, kOnlineTexts[kEscapeGivesUp], 'c', font);
    Presses p;
    // A failed keyboard gives up the wait just as Escape does.
    return w.pad.read(p, false) && !p.back;
  };
  return play(options, closed);
}

std::string playersNearby(const Fonts& fonts, bool& closed) {
  const TextFont& font = fonts.menu;
  NearbySearch search;
  std::string error;
  if (!search.Open(onlineScreen.nearbyTarget, onlineScreen.discoveryPort, error)) return error;
  PressReader reader;
  reader.begin();
  size_t choice = 0;
  for (;;) {
    search.Poll(now(), 1);
    const std::vector<NearbyGame>& games = search.games();
    BeginFrame();
    DDClearSurface(display.back);
    const int32_t h = font.max_height;
    putLines({text(kPlayersNearby), text(kLookingNearby)}, 20, font);
    if (games.empty()) Put_Text(kCentre, 20 + 3 * h, text(kNoGamesFoundYet), 'c', font);
    for (size_t i = 0; i < games.size(); ++i) {
      const std::string line = NearbyLine(games[i]);
      // The first game is on the fourth line, under the two headings and a blank one.
      const int32_t y = 20 + int32_t(3 + i) * h;
      const TextFont& small = fonts.forLong();
      if (i == choice) {
        const int32_t w = Text_Width(line.c_str(), small);
        highlight(kCentre - w / 2, y, kCentre + w / 2, y + small.max_height);
      }
      Put_Text(kCentre, y, line.c_str(), 'c', small);
    }
    Put_Text(kCentre, kHeight - h, text(kEscapeGoesBack), 'c', font);
    if (!endFrame()) {
      closed = true;
      return "";
    }
    Presses p;
    if (!reader.read(p, false) || p.back) return "";
    // Must precede the moves below, which divide by the number of games.
    if (games.empty()) continue;
    // The choice is unsigned, so the size is added before one is taken away; 0 - 1 would wrap to a
    // huge index.
    if (p.up) choice = (choice + games.size() - 1) % games.size();
    if (p.down) choice = (choice + 1) % games.size();
    // Pulls the choice back in if the list has become shorter than it: choice 4 with two games
    // left becomes 1.
    choice = std::min(choice, games.size() - 1);
    if (p.choose) {
      OnlineOptions options;
      options.address = games[choice].address;
      // The port is the one the game itself announced, which needn't be this side's own match
      // port.
      options.port = games[choice].answer.port;
      options.network.seed = 2;
      return play(options, closed);
    }
  }
}

// A way in from the list: what to show under it afterwards.
std::string runEntry(int32_t entry, const Fonts& fonts, bool& closed) {
  // Checked before any field opens, so a player isn't made to type a code that has nowhere to go.
  const bool needsLobby = entry == kJoinByCode || entry == kQuickMatch || entry == kWatchAMatch;
  if (needsLobby && onlineScreen.lobby.empty())
    return std::string(text(kNoLobbySet)) + " " + text(kSeeSettings);
  std::string typed;
  switch (entry) {
    case kHostAMatch:
      return hostMatch(fonts, closed);
    case kJoinByCode:
      // False covers both going back and a closed window; closed tells the list which it was.
      if (!typeField(fonts, true, typed, closed)) return "";
      return meetThroughLobby(fonts, LobbyRequest::Way::JoinCode, typed, closed);
    case kJoinByAddress: {
      if (!typeField(fonts, false, typed, closed)) return "";
      OnlineOptions options;
      // The result needn't be tested: typeField returned true only after this same call had
      // accepted this same text.
      OnlineJoinOptions(typed, options);
      return play(options, closed);
    }
    case kQuickMatch:
      return meetThroughLobby(fonts, LobbyRequest::Way::Quick, "", closed);
    case kWatchAMatch:
      return WatchAMatch(fonts.menu, closed);
    case kPlayersNearby:
      return playersNearby(fonts, closed);
    default:
      return "";
  }
}

}  // namespace

// An IPv6 address without brackets has several colons, so only a lone colon marks a port:
// HOST:7000 and [A::B]:7000 have one, A::B and [A::B] don't.
bool PortGiven(const std::string& address) {
  if (!address.empty() && address[0] == '[') return address.find("]:") != std::string::npos;
  const size_t colon = address.find(':');
  return colon != std::string::npos && colon == address.rfind(':');
}

bool ParseLobbyAddress(const std::string& text, std::string& address, uint16_t& port) {
  if (!ParseAddress(text, address, port)) return false;
  // Replaces whatever port ParseAddress left when the text named none, so the lobby's default
  // applies rather than a match's.
  if (!PortGiven(text)) port = kDefaultLobbyPort;
  return true;
}

char TypedCharacter(uint8_t code, const char* allowed) {
  const char* name = KeyNameFromCode(code);
  if (name == nullptr) return 0;
  char c = 0;
  // Letters and digits are keys whose name is the character itself; NUMPAD7 gives 7, and the marks
  // go by the table below.
  if (name[0] != '\0' && name[1] == '\0') {
    c = name[0];
  } else if (std::strncmp(name, "NUMPAD", 6) == 0 && name[6] >= '0' && name[6] <= '9' &&
             name[7] == '\0') {
    c = name[6];
  } else {
    static constexpr std::pair<const char*, char> kMarks[] = {
        {"PERIOD", '.'},   {"DECIMAL", '.'}, {"SEMICOLON", ':'}, {"LBRACKET", '['},
        {"RBRACKET", ']'}, {"MINUS", '-'},   {"SUBTRACT", '-'}};
    for (const auto& [key, mark] : kMarks)
      if (std::strcmp(name, key) == 0) c = mark;
  }
  // The test for 0 must come first: strchr would find the string's closing zero and count it as
  // allowed.
  return c != 0 && std::strchr(allowed, c) != nullptr ? c : 0;
}

bool OnlineLobbyRequest(const std::string& lobby, LobbyRequest::Way way, const std::string& code,
                        LobbyRequest& request, std::string& error) {
  request = {};
  if (lobby.empty()) {
    error = "no lobby set: see settings.cfg";
    return false;
  }
  if (!ParseLobbyAddress(lobby, request.address, request.port)) {
    error = "the lobby's address is not ADDRESS[:PORT]: " + lobby;
    return false;
  }
  request.way = way;
  // Only a join by code reads the code; for the other ways request.code keeps its default.
  if (way == LobbyRequest::Way::JoinCode && !ParseMatchCode(code, request.code)) {
    error = "that is not a match code";
    return false;
  }
  request.matchVersion = kProtocolVersion;
  request.fingerprint = ManifestDigest(MatchManifest());
  return true;
}

bool OnlineJoinOptions(const std::string& typed, OnlineOptions& options) {
  if (typed.empty() || typed.size() > kMaxTypedAddress) return false;
  for (char c : typed)
    if (std::strchr(kAddressCharacters, c) == nullptr) return false;
  // Cleared only once the length and characters have passed, so a text refused for those leaves
  // the caller's options untouched.
  options = {};
  if (!ParseAddress(typed, options.address, options.port)) return false;
  if (options.address.empty()) return false;
  // With no port typed, the opponent is assumed to host on the same port as this side's setting.
  if (!PortGiven(typed)) options.port = onlineScreen.matchPort;
  options.network.seed = 2;
  return true;
}

std::vector<std::string> OnlineNoteLines(const std::string& note) {
  std::vector<std::string> lines = MessageLines(note);
  // Keeps a long message from running into the text below: five lines become the first three, with
  // dots after the third.
  if (lines.size() > 3) {
    lines.resize(3);
    lines.back() += "...";
  }
  return lines;
}

std::vector<std::string> DirectPlayLines(const std::vector<std::string>& local,
                                         const std::string& seenByLobby, uint16_t port) {
  // The order is the one shown: this machine's addresses, the public one if known, then the one
  // port that goes with them all.
  std::vector<std::string> lines = local;
  if (!seenByLobby.empty()) lines.push_back("PUBLIC " + seenByLobby);
  lines.push_back("PORT " + std::to_string(port));
  return lines;
}

std::vector<std::string> LocalAddresses() {
  std::vector<std::string> out;
  ifaddrs* all = nullptr;
  // On failure the list is empty, and the waiting screen still shows the port.
  if (::getifaddrs(&all) != 0) return out;
  for (const ifaddrs* a = all; a != nullptr && out.size() < 4; a = a->ifa_next) {
    // An interface may have no address at all, so that is tested before the family is read; those
    // that are down or loopback are no use to an opponent.
    if (a->ifa_addr == nullptr || (a->ifa_flags & IFF_UP) == 0 ||
        (a->ifa_flags & IFF_LOOPBACK) != 0)
      continue;
    char text[INET6_ADDRSTRLEN] = {};
    if (a->ifa_addr->sa_family == AF_INET) {
      ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr, text,
                  sizeof text);
    } else if (a->ifa_addr->sa_family == AF_INET6) {
      const in6_addr& six = reinterpret_cast<const sockaddr_in6*>(a->ifa_addr)->sin6_addr;
      // A link-local address means nothing without the interface it belongs to, so an opponent
      // couldn't use it as shown.
      if (IN6_IS_ADDR_LINKLOCAL(&six) || IN6_IS_ADDR_LOOPBACK(&six)) continue;
      ::inet_ntop(AF_INET6, &six, text, sizeof text);
    } else {
      continue;
    }
    std::string line = text;
    // Raises the hex letters of an IPv6 address to capitals. The cast is needed because toupper is
    // undefined for negative values.
    for (char& c : line) c = char(std::toupper(static_cast<unsigned char>(c)));
    out.push_back(line);
  }
  ::freeifaddrs(all);
  return out;
}

std::string NearbyLine(const NearbyGame& game) {
  return game.answer.name + " AT " + game.address + " PORT " + std::to_string(game.answer.port);
}

std::string WatchAMatch(const TextFont&, bool& closed) {
  // The first live match the lobby lists that plays this content, a few seconds behind.
  WatchOptions options;
  options.viaLobby = true;
  if (!ParseLobbyAddress(onlineScreen.lobby, options.address, options.port))
    return "the lobby's address is not ADDRESS[:PORT]: " + onlineScreen.lobby;
  WatchResult result;
  std::string error;
  const bool watched = WatchMatch(options, false, result, error);
  // Set before the result is tested, so a closed window reaches the list even when watching
  // failed.
  closed = result.closed;
  if (!watched) return error;
  return result.closed ? "" : result.message;
}

bool OnlineMenu() {
  // Static, so the storage lasts between visits; the fonts themselves are loaded on entry and
  // freed on the way out.
  static Fonts fonts;
  // The only failure reported as false; leaving the list, by any way, returns true.
  if (!GetMenuTextFont(fonts.menu, "Unable to get online font.")) return false;
  // The list alone, silently: without it the long lines are drawn in the menu's font.
  Get_TextFont(fonts.small, kBattleTextFontPath);
  const TextFont& font = fonts.menu;
  PressReader reader;
  reader.begin();
  int32_t choice = 0;
  std::string note;
  bool closed = false;
  while (!closed && !QuitPending()) {
    // Asked for on every frame, so the list returns to its own size whatever mode a match left
    // behind.
    if (!DDSwitchMode(kWidth, kHeight, ModeSwitchCaller::Menu)) break;
    BeginFrame();
    DDClearSurface(display.back);
    const int32_t h = font.max_height;
    Put_Text(kCentre, 40, text(kPlayOnline), 'c', font);
    const int32_t step = h + h / 4;  // the entries a little apart
    for (int32_t i = 0; i < kOnlineEntries; ++i) {
      const int32_t y = 40 + 2 * h + i * step;
      if (i == choice) {
        // The entry's number is also its text's number, so the list's entries must stay first in
        // the texts, in the same order.
        const int32_t w = Text_Width(text(OnlineScreenText(i)), font);
        highlight(kCentre - w / 2, y, kCentre + w / 2, y + h);
      }
      Put_Text(kCentre, y, text(OnlineScreenText(i)), 'c', font);
    }
    putLines(OnlineNoteLines(note), 40 + 3 * h + kOnlineEntries * step, font);
    if (onlineScreen.lobby.empty()) {
      Put_Text(kCentre, kHeight - 2 * h, text(kNoLobbySet), 'c', font);
      Put_Text(kCentre, kHeight - h, text(kSeeSettings), 'c', font);
    }
    if (!endFrame()) break;
    Presses p;
    if (!reader.read(p, false) || p.back) break;
    if (p.up) choice = (choice + kOnlineEntries - 1) % kOnlineEntries;
    if (p.down) choice = (choice + 1) % kOnlineEntries;
    // A note belongs to the last entry tried and goes away once the player moves on.
    if (p.up || p.down) note.clear();
    if (!p.choose) continue;
    if (choice == kBack) break;
    note = runEntry(choice, fonts, closed);
    // The reader still remembers the frame before the entry ran. Without a new start, an Escape
    // still held from leaving the inner screen would count as pressed and close the list too.
    reader.begin();
  }
  Free_TextFont(fonts.menu);
  Free_TextFont(fonts.small);
  return true;
}
