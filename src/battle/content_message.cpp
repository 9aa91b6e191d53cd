// The content message: its lines, its band and its screen.
#include "battle/content_message.h"

#include <filesystem>
#include <system_error>

#include "battle/fight.h"
#include "battle/fight_steps.h"
#include "graphics/display.h"
#include "platform/paths.h"
#include "shell/program.h"
#include "training/overlay_canvas.h"

namespace {

// Pixels kept free on the left, the right and above the text; half of it pads the darkened band.
constexpr int32_t kMargin = 6;

// Where a word too long for a line is cut: after its last folder separator that fits, else at
// the last character that fits.
size_t cutAt(const std::string& word, int32_t width, const TextFont& font) {
  // Starting at one character means a cut always takes something, so WrapText's loop shortens the
  // word on each pass even when a single character is too wide.
  size_t fits = 1;
  while (fits < word.size() && Text_Width(word.substr(0, fits + 1).c_str(), font) <= width) ++fits;
  // The separator stays at the end of the upper line: for "data\file.dat" with 8 characters
  // fitting, i falls to 5 and the line is "data\".
  for (size_t i = fits; i > 1; --i)
    if (word[i - 1] == '\\' || word[i - 1] == '/') return i;
  return fits;
}

}  // namespace

std::vector<std::string> WrapText(const std::string& text, int32_t width, const TextFont& font) {
  std::vector<std::string> lines;
  std::string line;
  auto fits = [&](const std::string& s) { return Text_Width(s.c_str(), font) <= width; };
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(at, end - at);
    at = end + 1;
    // Blanks in a row give empty words, so they collapse into one.
    if (word.empty()) continue;
    const std::string joined = line.empty() ? word : line + " " + word;
    if (fits(joined)) {
      line = joined;
      continue;
    }
    // A word that does not fit behind the open line starts on a fresh one, before any cutting.
    if (!line.empty()) lines.push_back(line);
    line.clear();
    while (!fits(word)) {
      const size_t cut = cutAt(word, width, font);
      lines.push_back(word.substr(0, cut));
      word = word.substr(cut);
    }
    // The tail of a cut word stays open, so the next word may still join it.
    line = word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

void ContentMessage::Show(ContentMessageText heading, const ContentFailure* failure,
                          int32_t frames, const TextFont& font) {
  const int32_t width = display.width - 2 * kMargin;
  // The heading is an index into the texts, so the enum and the array must keep the same order.
  lines_ = WrapText(kContentMessageTexts[heading], width, font);
  if (failure != nullptr)
    for (const std::string& l : WrapText(ContentFailureLine(*failure), width, font))
      lines_.push_back(l);
  framesLeft_ = frames;
}

void ContentMessage::Draw(const TextFont& font) {
  if (framesLeft_ <= 0) {
    contentMessageShown.clear();
    return;
  }
  const int32_t line = font.max_height + 2;
  const int32_t top = kMargin;
  // With a font 8 high, two lines give 2 * 10 + 6 = 26: the band runs from 3 to 29 around text
  // that starts at 6.
  const int32_t height = int32_t(lines_.size()) * line + kMargin;
  {
    OverlayCanvas canvas(display.back);
    canvas.Darken(0, top - kMargin / 2, canvas.width(), height);
    canvas.Darken(0, top - kMargin / 2, canvas.width(), height);
  }
  int32_t y = top;
  for (const std::string& l : lines_) {
    Put_Text(kMargin, y, l.c_str(), 'l', font);
    y += line;
  }
  contentMessageShown = lines_;
  // Each draw uses up one frame, so skipped draws make the message last longer.
  --framesLeft_;
}

const std::vector<std::string>& ShownContentMessage() {
  return contentMessageShown;
}

bool ShowRefusedFight(int32_t& exitCode) {
  return ShowContentFailure(kFightCannotStart, kBattleTextFontPath, kBattleFontPath, exitCode);
}

bool ShowContentFailure(ContentMessageText heading, const char* fontPath, const char* fallback,
                        int32_t& exitCode) {
  const ContentFailure* failure = LastContentFailure();
  if (failure == nullptr) return true;
  // With neither font there is nothing to write with, and nothing more to log.
  std::error_code error;
  // The error code overload makes a failed check count as a missing font instead of throwing.
  if (!std::filesystem::exists(platform::readPath(fontPath), error) &&
      !std::filesystem::exists(platform::readPath(fallback), error))
    return true;
  TextFont font = {};
  if (!LoadTextFont(font, fontPath, fallback)) return true;
  // The screen has a name of its own for tools that trace a run.
  const char* was = currentScreen;
  currentScreen = "refused";
  ContentMessage message;
  message.Show(heading, failure, kContentMessageFrames, font);
  bool open = true;
  while (message.Showing()) {
    BeginFrame();
    DDClearSurface(display.back);
    message.Draw(font);
    // A failed flip ends the message early but still returns true; only FrameWait reports a closed
    // window.
    if (!FlipOrLog()) break;
    if (!FrameWait(exitCode)) {
      open = false;
      break;
    }
  }
  // The loop stops right after the last draw, so Draw's own clearing is not reached here.
  contentMessageShown.clear();
  currentScreen = was;
  Free_TextFont(font);
  return open;
}
