// The title screen and the main menu: two phases over the same 800 by 600 picture.
#include "frontend/title_menu.h"

#include <cstdio>

#include "audio/music.h"
#include "graphics/display.h"
#include "graphics/font.h"
#include "graphics/text_font.h"
#include "input/keyboard.h"
#include "shell/error_log.h"
#include "shell/frame_pacing.h"
#include "shell/program.h"

namespace {

constexpr int32_t kScreenWidth = 800;
constexpr int32_t kScreenHeight = 600;
constexpr int32_t kCentreX = kScreenWidth / 2;
constexpr int kEntryCount = 5;
constexpr size_t kEntryText = 25;  // 24 characters and the terminator

// What a phase ends with.
enum class Step { Title, Menu, Done, Failed, Quit };

struct TitleScreen {
  char entries[kEntryCount + 1][kEntryText];  // by menuChoice code; slot 0 unused
  Font font;
  platform::Surface* picture;
  int32_t choice;
  int32_t idleFrames;
  int32_t exitCode;  // of the quit message, when one came
  TextFont hintFont;  // the online screen's and replays' hints; not shown when it does not load
};

bool held(uint8_t code) {
  return (input.keyState[code] & 0x80) != 0;
}

bool readKeys() {
  HResult r = DIReadKeys();
  if (r != kOk) {
    LogDIResult(r);
    return false;
  }
  return true;
}

// Reads the keyboard until none of the keys is held. A closed window stops the wait: the next
// frame wait then takes the quit message.
bool waitUntilUp(uint8_t first, uint8_t second = 0) {
  HResult r = WaitWhileHeld(first, second);
  if (r != kOk) {
    LogDIResult(r);
    return false;
  }
  return true;
}

bool copyPicture(const TitleScreen& s) {
  if (s.picture == nullptr || display.back == nullptr) return false;
  return display.back->BltFast(0, 0, s.picture, nullptr, platform::DDBLTFAST_WAIT) == kOk;
}

bool flip() {
  return display.primary != nullptr && display.primary->Flip(nullptr, platform::DDFLIP_WAIT) == kOk;
}

int32_t entryTop(int32_t code, const Font& font) {
  return kScreenHeight - code * font.max_height;
}

bool drawHighlight(const TitleScreen& s) {
  int32_t halfWidth = Text_Width(s.entries[s.choice], s.font) / 2;
  platform::Rect r;
  r.left = kCentreX - halfWidth;
  r.top = entryTop(s.choice, s.font);
  r.right = kCentreX + halfWidth;
  r.bottom = entryTop(s.choice - 1, s.font);
  platform::BltFx fx;
  fx.fillColor = 0xFFFF;
  HResult result = display.back->Blt(&r, nullptr, nullptr, platform::DDBLT_COLORFILL, &fx);
  if (result != kOk) {
    LogError("Attract Mode Returned:");
    LogError("Couldn't blit highlight.");
    return false;
  }
  return true;
}

// The picture alone until a key other than Escape is pressed.
Step titlePhase(TitleScreen& s) {
  s.idleFrames = 0;
  // Escape still held from the screen before must not end the program.
  if (!waitUntilUp(DIK_ESCAPE)) return Step::Failed;
  for (;;) {
    BeginFrame();
    if (!copyPicture(s)) {
      LogError("attract mode update failed.");
      return Step::Failed;
    }
    if (!flip()) {
      LogError("attract mode flip failed.");
      return Step::Failed;
    }
    if (!readKeys()) return Step::Failed;
    if (!FrameWait(s.exitCode)) return Step::Quit;
    if (held(DIK_ESCAPE)) {
      s.choice = kChoiceQuit;
      return Step::Done;
    }
    if (++s.idleFrames > kTitleIdleFrames) {
      s.idleFrames = 0;
      s.choice = kChoiceAttract;
      return Step::Done;
    }
    // A press nearly always begins during the frame wait, so this reading sees it first.
    // Escape found here quits, as it would have on the frame's own reading; taken as "any key"
    // it would open the menu, whose next reading sends it straight back to the title.
    uint8_t key = DIGetKey();
    if (key == DIK_ESCAPE) {
      s.choice = kChoiceQuit;
      return Step::Done;
    }
    if (key != 0) return Step::Menu;
  }
}

// The five entries over the picture; Up and Down move the highlight, Space or Return choose.
Step menuPhase(TitleScreen& s) {
  // Only Return is let go first, so a Space held since the title picture chooses at once.
  if (!waitUntilUp(DIK_RETURN)) return Step::Failed;
  s.idleFrames = 0;
  s.choice = kChoiceTournament;
  bool oLetGo = false, rLetGo = false;
  for (;;) {
    BeginFrame();
    if (!copyPicture(s)) {
      LogError("attract mode update failed.");
      return Step::Failed;
    }
    if (!drawHighlight(s)) return Step::Failed;
    for (int32_t code = 1; code <= kEntryCount; ++code)
      Put_Text(kCentreX, entryTop(code, s.font), s.entries[code], 'c', s.font);
    Put_Text(8, 8, kOnlineHint, 'l', s.hintFont);
    Put_Text(8 + Text_Width(kOnlineHint, s.hintFont) + 3 * s.hintFont.max_width, 8, kReplaysHint,
             'l', s.hintFont);
    if (!flip()) {
      LogError("attract mode flip failed.");
      return Step::Failed;
    }
    if (!FrameWait(s.exitCode)) return Step::Quit;
    if (!readKeys()) return Step::Failed;
    // The count runs from the menu's opening, not from the last key.
    if (held(DIK_ESCAPE) || ++s.idleFrames > kTitleIdleFrames) return Step::Title;
    if (held(DIK_UP)) ++s.choice;
    if (held(DIK_DOWN)) --s.choice;
    // One press moves one line: the keyboard is read at least once more, until both are up.
    if (!readKeys()) return Step::Failed;
    if ((held(DIK_UP) || held(DIK_DOWN)) && !waitUntilUp(DIK_UP, DIK_DOWN)) return Step::Failed;
    if (s.choice > kEntryCount) s.choice = 1;
    if (s.choice < 1) s.choice = kEntryCount;
    if (held(DIK_SPACE) || held(DIK_RETURN)) return Step::Done;
    // Only an O pressed in the menu: one that opened it from the title picture is let go first.
    if (!held(DIK_O)) oLetGo = true;
    if (oLetGo && held(DIK_O)) {
      s.choice = kChoiceOnline;
      return Step::Done;
    }
    // R opens the replay browser, on the same terms.
    if (!held(DIK_R)) rLetGo = true;
    if (rLetGo && held(DIK_R)) {
      s.choice = kChoiceReplays;
      return Step::Done;
    }
  }
}

}  // namespace

bool TitleMenu() {
  static const char* const kTexts[kEntryCount + 1] = {
      "", "Options", "Training", "Demonstration", "Exhibition", "Tournament"};
  static TitleScreen s;
  s = {};
  const PadAsKeys pads(MenuPadKeys());
  for (int code = 1; code <= kEntryCount; ++code)
    std::snprintf(s.entries[code], kEntryText, "%s", kTexts[code]);
  if (!DMStartMusic(kTitleMusicPath, 0)) return false;
  if (!DDSwitchMode(kScreenWidth, kScreenHeight, ModeSwitchCaller::Menu)) return false;
  if (!Get_Font(s.font, kMenuFontPath)) {
    LogError("No font dogg.");
    Free_Font(s.font);  // the letters read before the failure
    return false;
  }
  // The list file alone: where it is missing the menu goes on without its hint, logging nothing.
  Get_TextFont(s.hintFont, kBattleTextFontPath);
  // A picture that does not load fails the first copy, which reports it.
  s.picture = DDLoadBitmap(kTitlePicturePath);

  Step step = titlePhase(s);
  while (step == Step::Menu) {
    step = menuPhase(s);
    if (step == Step::Title) step = titlePhase(s);
  }
  // Released on every way out: a failure ends the program, but the screen owns what it made.
  Free_Font(s.font);
  Free_TextFont(s.hintFont);
  if (s.picture != nullptr) s.picture->Release();
  s.picture = nullptr;
  if (step == Step::Failed) return false;
  if (step == Step::Quit) {
    // A closed window must not run the mode chosen last time: leave the mode loop instead.
    menuChoice = kChoiceQuit;
    return s.exitCode != 0;
  }
  menuChoice = s.choice;
  return DMStopMusic();
}
