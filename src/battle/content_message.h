// The message over a fight (or in place of one) that names the content file that failed and
// why: when a fight cannot start, and when training's reload keeps what was loaded before.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/text_font.h"
#include "shell/content_failure.h"
#include "shell/frame_pacing.h"

// The message's headings, in the battle text font.
enum ContentMessageText {
  kFightCannotStart,
  kReloadFailed,
  kReloaded,
  kSelectCannotGoOn,  // in the menu text font, on the 800 by 600 screen
};
constexpr const char* kContentMessageTexts[] = {
    "THE FIGHT CANNOT START:",
    "NOT RELOADED, NOTHING CHANGED:",
    "FIGHTERS AND STAGE RELOADED",
    "CHARACTER SELECT CANNOT GO ON:",
};
// How long a failure stays on screen (four seconds), and the note of a reload that worked.
constexpr int32_t kContentMessageFrames = int32_t(4000 / kFrameMs);
constexpr int32_t kReloadedFrames = int32_t(1500 / kFrameMs);

// A text cut into lines no wider than width in the font: at blanks, and inside a word too long
// for a line after a '\' or '/' (else anywhere).
std::vector<std::string> WrapText(const std::string& text, int32_t width, const TextFont& font);

class ContentMessage {
 public:
  // Shows the heading and, when there is one, the failure's file and reason for frames frames.
  void Show(ContentMessageText heading, const ContentFailure* failure, int32_t frames,
            const TextFont& font);
  // Once a frame: while it shows, the lines on a darkened band across the back buffer's top,
  // and the frame counted; after, nothing.
  void Draw(const TextFont& font);
  bool Showing() const { return framesLeft_ > 0; }
  int32_t framesLeft() const { return framesLeft_; }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
  int32_t framesLeft_ = 0;
};

// The lines of the message the last frame drew (none: empty), for tests and tools that read
// the screen.
const std::vector<std::string>& ShownContentMessage();

// A screen that could not go on for a content file: the heading and the failure alone on the
// screen for the message's time, in the text font at fontPath (else the bitmap font at
// fallback). False when the window was closed meanwhile (its code in exitCode). Shows nothing
// when no file failed.
bool ShowContentFailure(ContentMessageText heading, const char* fontPath, const char* fallback,
                        int32_t& exitCode);
// The battle and training, when their fight could not start for a content file.
bool ShowRefusedFight(int32_t& exitCode);
