// The options screen: a three-line menu on black, and the key configuration it runs.
#include "frontend/options_menu.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "frontend/pad_setup.h"
#include "frontend/title_menu.h"
#include "graphics/display.h"
#include "graphics/font.h"
#include "graphics/text_font.h"
#include "input/key_files.h"
#include "input/keyboard.h"
#include "platform/paths.h"
#include "platform/safe_file.h"
#include "shell/error_log.h"
#include "shell/frame_pacing.h"

namespace {

constexpr int kEntryCount = 3;
constexpr size_t kEntryText = 25;  // 24 characters and the terminator
constexpr int32_t kTitleCentreX = 400;
constexpr int kSaveAndExit = 2;

constexpr const char* kPrompts[kKeyBindings] = {
    "Press Up",          "Press Down",    "Press Left",       "Press Right",  "Press Fist Strike",
    "Press Foot Strike", "Press Ki Shot", "Press Ki Powerup", "Press Travel", "Press Flickstep"};

bool held(uint8_t code) {
  return (input.keyState[code] & 0x80) != 0;
}

bool flip() {
  return display.primary != nullptr && display.primary->Flip(nullptr, platform::DDFLIP_WAIT) == kOk;
}

bool readKeys() {
  if (DIReadMenuKeys() != kOk) {
    LogError("Keyboard Fault.");
    return false;
  }
  return true;
}

// The file is only made sure to exist; nothing reads or writes what is in it.
void makeOptionsFile() {
  if (FILE* f = platform::openFile(kOptionsFilePath, "r")) {
    std::fclose(f);
    return;
  }
  std::string error;
  platform::saveFile(platform::writePath(kOptionsFilePath), "", error, platform::SaveMode::New);
}

bool drawMenu(const char (&entries)[kEntryCount][kEntryText], int choice, const Font& font,
              const TextFont& hintFont) {
  int32_t h = font.max_height;
  platform::Rect r;
  r.left = 0;
  r.top = (choice + 1) * h;
  r.right = Text_Width(entries[choice], font);
  r.bottom = (choice + 2) * h;
  platform::BltFx fx;
  fx.fillColor = 0xFFFF;
  if (display.back == nullptr ||
      display.back->Blt(&r, nullptr, nullptr, platform::DDBLT_COLORFILL, &fx) != kOk) {
    LogError("Attract Mode Returned:");
    LogError("Couldn't blit highlight.");
    return false;
  }
  Put_Text(kTitleCentreX, 0, "Options Menu", 'c', font);
  for (int i = 0; i < kEntryCount; ++i) Put_Text(0, (i + 1) * h, entries[i], 'l', font);
  // Below the menu, apart from it: the key of the pad set-up.
  Put_Text(kTitleCentreX, display.height - hintFont.max_height, kPadSetupHint, 'c', hintFont);
  return true;
}

// The menu's frames until the user leaves (true) or something fails (false).
bool runMenu(const Font& font, const TextFont& hintFont) {
  static const char* const kTexts[kEntryCount] = {"Set Left Keys", "Set Right Keys",
                                                  "Save and Exit"};
  char entries[kEntryCount][kEntryText];
  for (int i = 0; i < kEntryCount; ++i) std::snprintf(entries[i], kEntryText, "%s", kTexts[i]);
  int choice = 0;
  makeOptionsFile();
  for (;;) {
    BeginFrame();
    if (!drawMenu(entries, choice, font, hintFont)) return false;
    if (!flip()) {
      LogError("attract mode flip failed.");
      return false;
    }
    // The first frame lies over whatever the screen before left; from then on it is black.
    DDClearSurface(display.back);
    // A closed window is a normal end, whatever its code: back to the title screen, whose own
    // frame wait takes the quit and ends the program with the usual shut-down.
    int32_t exitCode = 0;
    if (!FrameWait(exitCode)) return true;
    if (!readKeys()) return false;
    const bool up = held(DIK_UP), down = held(DIK_DOWN), escape = held(DIK_ESCAPE);
    if (up) --choice;
    if (down) ++choice;
    // A screen opened from here reads the keyboard itself: nothing of this read is left to act
    // on when it returns.
    bool opened = false;
    if (held(DIK_RETURN)) {
      if (choice == 0 || choice == 1) {
        WaitForKeysUp();
        KeyConfig(kPlayerKeyFiles[choice]);
        opened = true;
      } else if (choice == kSaveAndExit) {
        return true;
      }
    }
    if (!opened && held(DIK_G)) {
      PadSetup();
      // The screen read the pads itself: the button that ended it is not this menu's.
      WaitForPadKeysUp();
      opened = true;
    }
    if (!opened && (up || down)) {
      WaitForKeysUp(DIK_UP, DIK_DOWN);
      if (KeyboardFailed()) return false;
    }
    if (choice < 0) choice = kEntryCount - 1;
    if (choice >= kEntryCount) choice = 0;
    if (!opened && escape) return true;
  }
}

}  // namespace

bool GetMenuFont(Font& font, const char* failure) {
  font = {};
  if (Get_Font(font, kMenuFontPath)) return true;
  LogError(failure);
  Free_Font(font);  // the letters read before the failure
  return false;
}

bool GetMenuTextFont(TextFont& font, const char* failure) {
  if (LoadTextFont(font, kMenuTextFontPath, kMenuFontPath)) return true;
  LogError(failure);
  return false;
}

void KeyConfig(const char* path) {
  static Font font;
  if (!GetMenuFont(font, "Unable to get keyconfig font.")) return;
  // The new bindings take the file's name only once all ten are in: a configuration cut short
  // (the window closed, the program ended) leaves the bindings the player had.
  platform::FileSaver file;
  std::string error;
  if (!file.begin(platform::writePath(path), platform::SaveMode::Replace, error)) {
    LogFileProblem(path, "cannot be written");
    Free_Font(font);
    return;
  }
  DDClearSurface(display.back);
  // Keys only: a pad's press would bind the key it stands for.
  const PadAsKeys keysOnly;
  int bound = 0;
  for (; bound < kKeyBindings; ++bound) {
    Put_Text(0, 0, kPrompts[bound], 'l', font);
    if (!flip()) {
      LogError("attract mode flip failed.");
      break;
    }
    // Every key can be bound, Escape and Return included; only a closed window (or a failed
    // keyboard) ends the wait.
    uint8_t code = 0;
    while ((code = DIGetMenuKey()) == 0 && !QuitPending() && !KeyboardFailed()) KeyWaitRest();
    // A closed window ends the configuration whatever key is down: one still held from the
    // prompt before would otherwise answer every prompt left.
    if (code == 0 || QuitPending()) break;
    std::fprintf(file.stream(), " %X", unsigned(code));
    // Keys pressed with it are let go unbound; one pressed after it answers the next prompt.
    WaitForKeysUp();
    if (bound + 1 < kKeyBindings) DDClearSurface(display.back);
  }
  if (bound == kKeyBindings && !file.commit(error)) LogFileProblem(path, "cannot be written");
  Free_Font(font);
}

bool OptionsMenu() {
  static Font font;
  if (!GetMenuFont(font, "Unable to get options font.")) return false;
  // The menu's pad, its button 3 the pad set-up's key.
  PadKeys pad = MenuPadKeys();
  pad.buttons[2] = DIK_G;
  const PadAsKeys pads(pad);
  // The Return or Space that chose this screen on the title menu is usually still down: let it
  // go first, or it would start the left player's key configuration at once.
  if (WaitWhileHeld(DIK_RETURN, DIK_SPACE) != kOk) {
    LogError("Keyboard Fault.");
    Free_Font(font);
    return false;
  }
  static TextFont hintFont;
  // Without it the menu goes on, only without its hint.
  LoadTextFont(hintFont, kMenuTextFontPath, kMenuFontPath);
  bool result = runMenu(font, hintFont);
  Free_TextFont(hintFont);
  Free_Font(font);
  return result;
}
