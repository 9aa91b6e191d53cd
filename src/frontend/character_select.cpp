// Character select: loading its pictures and voices, the slide-in, the picking, the versus
// presentation and the portraits the cursors stand on.
#include "frontend/character_select.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>

#include "audio/music.h"
#include "audio/sound.h"
#include "battle/content_message.h"
#include "frontend/title_menu.h"
#include "graphics/display.h"
#include "graphics/text_font.h"
#include "input/key_files.h"
#include "input/keyboard.h"
#include "platform/gdi.h"
#include "shell/content_failure.h"
#include "shell/error_log.h"
#include "shell/frame_pacing.h"
#include "shell/program.h"
#include "shell/random.h"

using platform::Surface;

namespace {

constexpr int32_t kScreenWidth = 800;
constexpr int32_t kScreenHeight = 600;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0x0000FF;  // GDI colours are red in the low byte
constexpr int32_t kPanelY = 19;
constexpr int32_t kSide2PanelX = 531;
constexpr int32_t kBoxPanelX = 162;
constexpr int32_t kBoxPanelY = 320;
constexpr int32_t kBoxPanelWidth = 477;
constexpr int32_t kBoxPanelHeight = 238;
constexpr int32_t kSlideStep = 10;
constexpr int32_t kBlinkCycle = 10;
constexpr int32_t kBlinkSide1 = 5;  // side 1's marker shows while blink is below this

enum Key { kUp, kDown, kLeft, kRight, kFist };

constexpr const char* kNameFiles[kGridCharacters] = {
    "cselect\\kname.bmp", "cselect\\vname.bmp", "cselect\\tname.bmp", "cselect\\gname.bmp",
    "cselect\\rname.bmp", "cselect\\fname.bmp", "cselect\\cname.bmp", "cselect\\bname.bmp"};
constexpr const char* kVoiceFiles[kGridCharacters] = {
    "cselect\\kselect.wav", "cselect\\vselect.wav", "cselect\\tselect.wav", "cselect\\gselect.wav",
    "cselect\\rselect.wav", "cselect\\fselect.wav", "cselect\\cselect.wav", "cselect\\bselect.wav"};

struct SelectScreen {
  Surface* background;
  Surface* panel[2];
  Surface* boxes;
  Surface* marker[2];
  Surface* names[kGridCharacters];
  int32_t nameWidth[kGridCharacters];
  platform::SoundBuffer* voices[kGridCharacters];
  int32_t keys[2][kSelectKeys];
  int32_t hiddenKey[2];
  bool sidesFixed;  // a side not joined at the start stays out
  int32_t cursor[2];
  bool joined[2];
  bool cancelled;
  int32_t pickFrames;
  int32_t blink;
};

SelectScreen screen;

// The countdown's font, read with the screen and released with it.
struct Countdown {
  TextFont font;
};
Countdown countdown;

// How a stage of the screen ends: go on, or leave with 0 (a failure or a closed window).
enum class Step { Go, Stop };

bool onGrid(int32_t c) {
  return c >= 0 && c < kGridCharacters;
}

bool held(int32_t code) {
  return code >= 0 && code < 256 && (input.keyState[code] & 0x80) != 0;
}

void release(Surface*& surface) {
  if (surface != nullptr) surface->Release();
  surface = nullptr;
}

void releasePortrait(int32_t c) {
  if (onGrid(c)) release(roster.entries[c].portrait.surface);
}

// Loads the portrait of a grid character unless it is loaded already.
bool needPortrait(int32_t c) {
  if (!onGrid(c) || roster.entries[c].portrait.surface != nullptr) return true;
  if (GetPortrait(roster.entries[c], roster.entries[c].portPath) != 0) return true;
  LogError("Get Portrait Failed");
  return false;
}

// Everything the screen loaded, on every way out, so no portrait outlives the screen.
void releaseAll() {
  for (int c = 0; c < kGridCharacters; ++c) releasePortrait(c);
  release(screen.background);
  for (int side = 0; side < 2; ++side) {
    release(screen.marker[side]);
    release(screen.panel[side]);
  }
  release(screen.boxes);
  for (int c = 0; c < kGridCharacters; ++c) {
    release(screen.names[c]);
    if (screen.voices[c] != nullptr) screen.voices[c]->Release();
    screen.voices[c] = nullptr;
  }
  Free_TextFont(countdown.font);
}

// The keys a side uses here when its file gives fewer than five are its default ones.
void readSideKeys(int side) {
  unsigned k[kSelectKeys] = {};
  std::sscanf(kDefaultKeys[side], "%X%X%X%X%X", &k[0], &k[1], &k[2], &k[3], &k[4]);
  for (int i = 0; i < kSelectKeys; ++i) screen.keys[side][i] = int32_t(k[i]);
  ReadKeyCodes(kPlayerKeyFiles[side], screen.keys[side], kSelectKeys);
}

Surface* loadPicture(const char* path, const char* shortName) {
  Surface* surface = DDLoadBitmap(path);
  if (surface == nullptr) {
    LogError(shortName);
    NoteLoaderFailure(path);
  }
  return surface;
}

bool loadScreen() {
  screen.background = loadPicture("cselect\\bg.bmp", "bg.bmp");
  if (screen.background == nullptr) return false;
  screen.panel[0] = loadPicture("cselect\\1pbg.bmp", "p1bg.bmp");
  if (screen.panel[0] == nullptr) return false;
  screen.panel[1] = loadPicture("cselect\\2pbg.bmp", "p2bg.bmp");
  if (screen.panel[1] == nullptr) return false;
  screen.boxes = loadPicture("cselect\\boxes.bmp", "boxes.bmp");
  if (screen.boxes == nullptr) return false;
  screen.marker[0] = loadPicture("cselect\\1p.bmp", "1p.bmp");
  if (screen.marker[0] == nullptr) return false;
  DDKeyColor(screen.marker[0], kWhite);
  screen.marker[1] = loadPicture("cselect\\2p.bmp", "2p.bmp");
  if (screen.marker[1] == nullptr) return false;
  DDKeyColor(screen.marker[1], kWhite);
  for (int c = 0; c < kGridCharacters; ++c) {
    std::unique_ptr<platform::Bitmap> bitmap = platform::loadBitmapFile(kNameFiles[c]);
    if (bitmap) screen.names[c] = DDSurfaceFromBitmap(*bitmap);
    if (screen.names[c] == nullptr) {
      LogError(kNameFiles[c]);
      NoteLoaderFailure(kNameFiles[c]);
      return false;
    }
    screen.nameWidth[c] = bitmap->width;
    DDKeyColor(screen.names[c], kWhite);
  }
  // A voice that cannot be loaded leaves its character silent.
  for (int c = 0; c < kGridCharacters; ++c) screen.voices[c] = DSLoadWave(kVoiceFiles[c]);
  return true;
}

bool copied(HResult r) {
  if (r == kOk) return true;
  LogDDResult(r);
  return false;
}

bool copy(int32_t x, int32_t y, Surface* picture, const platform::Rect* part, bool keyed) {
  if (display.back == nullptr) return copied(DDERR_SURFACELOST);
  uint32_t flags = platform::DDBLTFAST_WAIT | (keyed ? platform::DDBLTFAST_SRCCOLORKEY : 0);
  return copied(display.back->BltFast(x, y, picture, part, flags));
}

bool flip() {
  if (display.primary != nullptr && display.primary->Flip(nullptr, platform::DDFLIP_WAIT) == kOk)
    return true;
  LogError("Cselect front flip failed.");
  return false;
}

// Panel, portrait and name of one side; nothing while it stands on the hidden character.
bool drawSide(int side) {
  int32_t c = screen.cursor[side];
  if (!onGrid(c)) return true;
  const Picture& portrait = roster.entries[c].portrait;
  if (side == 0) {
    if (!copy(0, kPanelY, screen.panel[0], nullptr, false)) return false;
    if (portrait.surface != nullptr &&
        !copy(0, kScreenHeight / 2 - portrait.height / 2, portrait.surface, nullptr, true))
      return false;
    return copy(0, 0, screen.names[c], nullptr, true);
  }
  if (!copy(kSide2PanelX, kPanelY, screen.panel[1], nullptr, false)) return false;
  if (portrait.surface != nullptr) {
    // Side 2 faces side 1: its portrait is mirrored into a rectangle of the same size.
    platform::Rect r;
    r.left = kScreenWidth - portrait.width;
    r.top = kScreenHeight / 2 - portrait.height / 2;
    r.right = kScreenWidth;
    r.bottom = kScreenHeight / 2 + portrait.height / 2;
    platform::BltFx fx;
    fx.ddfx = platform::DDBLTFX_MIRRORLEFTRIGHT;
    uint32_t flags = platform::DDBLT_WAIT | platform::DDBLT_KEYSRC | platform::DDBLT_DDFX;
    if (!copied(display.back->Blt(&r, portrait.surface, nullptr, flags, &fx))) return false;
  }
  return copy(kScreenWidth - screen.nameWidth[c], 0, screen.names[c], nullptr, true);
}

bool drawMarker(int side) {
  int32_t c = screen.cursor[side];
  int32_t x = 142 + 120 * (c % 4);
  int32_t y = (side == 0 ? 295 : 301) + 120 * (c / 4);
  return copy(x, y, screen.marker[side], nullptr, true);
}

bool drawMarkers() {
  bool sameBox = screen.cursor[0] == screen.cursor[1] && onGrid(screen.cursor[0]) &&
                 screen.joined[0] == screen.joined[1];
  if (sameBox) return drawMarker(screen.blink < kBlinkSide1 ? 0 : 1);
  for (int side = 0; side < 2; ++side)
    if (screen.joined[side] && onGrid(screen.cursor[side]) && !drawMarker(side)) return false;
  return true;
}

// The count of the picking's last seconds, in the corner the pictures leave free.
void drawCountdown() {
  const char* text = PickCountdownText(screen.pickFrames);
  if (text == nullptr) return;
  Put_Text(kCountdownRight, kCountdownBottom - countdown.font.max_height, text, 'r',
           countdown.font);
}

// Flip and frame wait; Stop when the flip failed or the window was closed.
Step endFrame() {
  if (!flip()) return Step::Stop;
  int32_t exitCode = 0;
  return FrameWait(exitCode) ? Step::Go : Step::Stop;
}

// The box panel comes down from above the screen to its place.
Step slideIn() {
  for (int32_t y = -kBoxPanelY; y < kBoxPanelY; y += kSlideStep) {
    BeginFrame();
    if (!copy(0, 0, screen.background, nullptr, false)) return Step::Stop;
    if (y > -kBoxPanelHeight) {
      platform::Rect part{0, y < 0 ? -y : 0, kBoxPanelWidth, kBoxPanelHeight};
      if (!copy(kBoxPanelX, y < 0 ? 0 : y, screen.boxes, &part, false)) return Step::Stop;
    }
    if (endFrame() == Step::Stop) return Step::Stop;
  }
  return Step::Go;
}

// One side's keys move its cursor; its Fist Strike key makes it join on box 0.
void moveCursor(int side) {
  const int32_t* k = screen.keys[side];
  if (held(k[kFist]) && (screen.joined[side] || !screen.sidesFixed)) {
    screen.joined[side] = true;
    screen.cursor[side] = 0;
  }
  if (!screen.joined[side]) return;
  if (held(k[kLeft])) screen.cursor[side] -= 1;
  if (held(k[kRight])) screen.cursor[side] += 1;
  if (held(k[kDown])) screen.cursor[side] += 4;
  if (held(k[kUp])) screen.cursor[side] -= 4;
  if (held(screen.hiddenKey[side])) screen.cursor[side] = kHiddenCharacter;
}

Step pick() {
  for (;;) {
    BeginFrame();
    ++screen.pickFrames;
    if (!copy(0, 0, screen.background, nullptr, false)) return Step::Stop;
    for (int side = 0; side < 2; ++side)
      if (screen.joined[side] && !drawSide(side)) return Step::Stop;
    if (!copy(kBoxPanelX, kBoxPanelY, screen.boxes, nullptr, false)) return Step::Stop;
    if (++screen.blink > kBlinkCycle) screen.blink = 0;
    if (!drawMarkers()) return Step::Stop;
    drawCountdown();
    if (endFrame() == Step::Stop) return Step::Stop;
    HResult r = DIReadMenuKeys();
    if (r != kOk) {
      LogDIResult(r);
      return Step::Stop;
    }
    if (held(DIK_ESCAPE)) {
      screen.cancelled = true;
      return Step::Go;
    }
    const bool returnDown = held(DIK_RETURN);
    const int32_t old[2] = {screen.cursor[0], screen.cursor[1]};
    moveCursor(0);
    moveCursor(1);
    // A held key moves a cursor once; one pressed meanwhile moves it on the next frame.
    if (!returnDown) WaitForKeysUp();
    for (int32_t& c : screen.cursor)
      if (c != kHiddenCharacter) c = c < 0 ? 7 : (c > 7 ? 0 : c);
    for (int side = 0; side < 2; ++side)
      if (screen.cursor[side] != old[side] && old[side] != screen.cursor[1 - side])
        releasePortrait(old[side]);
    // A side that joins on the box it already stood on changed nothing, yet is shown now.
    for (int side = 0; side < 2; ++side)
      if (screen.joined[side] && !needPortrait(screen.cursor[side])) return Step::Stop;
    if (screen.pickFrames >= kPickFrameLimit || returnDown) return Step::Go;
  }
}

bool voicePlaying(platform::SoundBuffer* voice) {
  uint32_t status = 0;
  return voice != nullptr && voice->GetStatus(&status) == kOk &&
         status == platform::DSBSTATUS_PLAYING;
}

platform::SoundBuffer* voiceOf(int32_t c) {
  return onGrid(c) ? screen.voices[c] : nullptr;
}

// Both fighters face each other while each calls out its name; the box panel leaves first.
Step present(int32_t humans) {
  for (int side = 0; side < 2; ++side) {
    if (!screen.joined[side] && humans != 0) screen.cursor[side] = GameRand() % kGridCharacters;
    if (!needPortrait(screen.cursor[side])) return Step::Stop;
  }
  platform::SoundBuffer* voice1 = voiceOf(screen.cursor[0]);
  DSPlayWave(voice1, 0, 0, 0);
  int32_t y = humans == 0 ? kScreenHeight : kBoxPanelY;
  do {
    BeginFrame();
    if (!copy(0, 0, screen.background, nullptr, false) || !drawSide(0) || !drawSide(1))
      return Step::Stop;
    if (y < kScreenHeight) {
      int32_t bottom = y <= kScreenHeight - kBoxPanelHeight ? kBoxPanelHeight : kScreenHeight - y;
      platform::Rect part{0, 0, kBoxPanelWidth, bottom};
      if (!copy(kBoxPanelX, y, screen.boxes, &part, false)) return Step::Stop;
      y += kSlideStep;
    }
    if (endFrame() == Step::Stop) return Step::Stop;
  } while (y < kScreenHeight || voicePlaying(voice1));

  platform::SoundBuffer* voice2 = voiceOf(screen.cursor[1]);
  DSPlayWave(voice2, 0, 0, 0);
  do {
    BeginFrame();
    if (!copy(0, 0, screen.background, nullptr, false) || !drawSide(0) || !drawSide(1))
      return Step::Stop;
    if (endFrame() == Step::Stop) return Step::Stop;
  } while (voicePlaying(voice2));
  return Step::Go;
}

// Everything up to the picking; false when the screen cannot run.
bool start(int32_t humans, const int32_t* startOn, bool playerOneKeys) {
  screen.joined[0] = humans == 1 || humans == 3;
  screen.joined[1] = humans == 2 || humans == 3;
  if (humans == 0) {
    screen.cursor[0] = character1;
    screen.cursor[1] = character2;
  } else {
    screen.cursor[0] = screen.joined[0] ? 0 : GameRand() % kGridCharacters;
    screen.cursor[1] = screen.joined[1] ? 0 : GameRand() % kGridCharacters;
  }
  if (startOn != nullptr && humans != 0)
    for (int side = 0; side < 2; ++side)
      if (screen.joined[side] && (onGrid(startOn[side]) || startOn[side] == kHiddenCharacter))
        screen.cursor[side] = startOn[side];
  readSideKeys(0);
  readSideKeys(1);
  screen.hiddenKey[0] = DIK_F1;
  screen.hiddenKey[1] = DIK_F2;
  screen.sidesFixed = playerOneKeys;
  if (playerOneKeys) {
    std::copy(screen.keys[0], screen.keys[0] + kSelectKeys, screen.keys[1]);
    screen.hiddenKey[1] = DIK_F1;
  }
  if (!DMStartMusic(kSelectMusicPath, 0)) return false;
  if (!DDSwitchMode(kScreenWidth, kScreenHeight, ModeSwitchCaller::Menu)) return false;
  if (!loadScreen()) return false;
  // The count of the last seconds, read with the screen rather than in the frame it first shows.
  if (humans != 0) LoadTextFont(countdown.font, kMenuTextFontPath, kMenuFontPath);
  // Each joined side's portrait, even when the other side's cursor shares the box.
  for (int side = 0; side < 2; ++side)
    if (screen.joined[side] && !needPortrait(screen.cursor[side])) return false;
  return true;
}

}  // namespace

const char* PickCountdownText(int32_t pickFrames) {
  static const char* const kCounts[] = {"1", "2", "3"};
  static_assert(std::size(kCounts) == kCountdownSeconds);
  // The frames still to show, this one included, and the time they take.
  const int32_t left = kPickFrameLimit - pickFrames + 1;
  const int64_t ms = int64_t(left) * kFrameMs;
  if (left < 1 || ms > kCountdownSeconds * 1000) return nullptr;
  return kCounts[(ms + 999) / 1000 - 1];
}

int GetPortrait(RosterEntry& entry, const char* path) {
  Picture& p = entry.portrait;
  std::snprintf(p.path, sizeof p.path, "%s", path);
  std::unique_ptr<platform::Bitmap> bitmap = platform::loadBitmapFile(p.path);
  if (!bitmap) {
    LogError(p.path);
    NoteLoaderFailure(p.path);
    return 0;
  }
  p.width = bitmap->width;
  p.height = bitmap->height;
  release(p.surface);
  p.surface = DDSurfaceFromBitmap(*bitmap);
  if (p.surface == nullptr) {
    LogError(p.path);
    return 0;
  }
  HResult r = DDKeyColor(p.surface, kRed);
  if (r != kOk) {
    LogDDResult(r);
    return 0;
  }
  return 1;
}

// A side's pad: its directions and button 1 are the side's own keys (button 1 joins), Start and
// button 3 Return, button 2 Escape, button 4 the side's hidden key.
PadKeys sidePad(int side) {
  auto code = [](int32_t key) { return key > 0 && key < 256 ? uint8_t(key) : uint8_t(0); };
  const int32_t* k = screen.keys[side];
  PadKeys pad;
  pad.up = code(k[kUp]);
  pad.down = code(k[kDown]);
  pad.left = code(k[kLeft]);
  pad.right = code(k[kRight]);
  pad.buttons[0] = code(k[kFist]);
  pad.buttons[1] = DIK_ESCAPE;
  pad.buttons[2] = DIK_RETURN;
  pad.buttons[3] = code(screen.hiddenKey[side]);
  pad.buttons[6] = DIK_RETURN;
  return pad;
}

int32_t CharacterSelect(int32_t humans, int32_t skipPresentation) {
  return CharacterSelectFrom(humans, skipPresentation, -1, -1);
}

int32_t CharacterSelectFrom(int32_t humans, int32_t skipPresentation, int32_t first,
                            int32_t second, bool playerOneKeys) {
  screen = {};
  ClearContentFailure();
  const int32_t startOn[2] = {first, second};
  // A key tapped from here on, during the slide-in too, moves a cursor on the first frame.
  DIForgetPresses();
  bool ran = start(humans, startOn, playerOneKeys);
  if (ran && humans != 0) {
    const PadAsKeys pads(sidePad(0), sidePad(1));
    ran = slideIn() == Step::Go && pick() == Step::Go;
  }
  bool presentation =
      humans == 0 || (skipPresentation == 0 && !screen.cancelled &&
                      screen.cursor[0] != kHiddenCharacter && screen.cursor[1] != kHiddenCharacter);
  if (ran && presentation) ran = present(humans) == Step::Go;
  releaseAll();
  // A failed screen leaves the music playing; the next screen replaces it. A picture that did
  // not load is named on the screen for a while first.
  if (!ran) {
    int32_t closedWith = 0;
    ShowContentFailure(kSelectCannotGoOn, kMenuTextFontPath, "fonts\\menufont.dat", closedWith);
    return 0;
  }
  if (!DMStopMusic()) return 0;
  character1 = screen.cursor[0];
  character2 = screen.cursor[1];
  if (screen.cancelled) return 0;
  if (screen.joined[0] && screen.joined[1]) return 3;
  if (screen.joined[0]) return 1;
  if (screen.joined[1]) return 2;
  return 4;
}
