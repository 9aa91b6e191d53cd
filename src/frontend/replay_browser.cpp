// The replay browser: the list, a replay's choices, the question before deleting, and the viewer.
#include "frontend/replay_browser.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <set>

#include "content/roster.h"
#include "frontend/options_menu.h"
#include "frontend/own_screen.h"
#include "graphics/display.h"
#include "replay/replay_record.h"
#include "shell/error_log.h"
#include "shell/frame_pacing.h"
#include "shell/game_screens.h"

// Both members start out empty. The folder is read once, when the screen opens, so a change made
// while it is open waits for the next opening; the callback is looked up after each replay
// watched.
ReplayBrowserSetup replayBrowser;

namespace {

constexpr int32_t kWidth = 800;
constexpr int32_t kHeight = 600;
constexpr int32_t kCentre = kWidth / 2;
constexpr int32_t kMargin = 16;
constexpr int32_t kListTop = 72;
constexpr int32_t kListBottom = 500;
constexpr int32_t kFightersX = 300;  // the second column of a row
// The chosen row's box: a deep blue (RGB 565) the font's light letters stand out on.
constexpr uint16_t kRowHighlight = (5 << 11) | (15 << 5) | 17;
constexpr uint8_t kKeyK = 0x25;
constexpr uint8_t kKeyY = 0x15;
constexpr uint8_t kKeyN = 0x31;
constexpr uint8_t kKeyDelete = 0xD3;

const char* text(ReplayBrowserText t) {
  return kReplayBrowserTexts[t];
}

std::string upper(std::string s) {
  // toupper is undefined for negative values, which a letter above 127 becomes where char is
  // signed; hence the cast.
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The index comes from a replay's header and need not fit the roster; one outside it becomes "?"
// instead of a read past the entries.
std::string fighterName(int32_t index) {
  return index >= 0 && index < roster.count ? upper(roster.entries[index].name) : "?";
}

std::string dateText(int64_t seconds) {
  const std::time_t t = std::time_t(seconds);
  std::tm local = {};
  char out[32] = "";
  // A time that cannot be converted leaves the text empty, and putRow draws nothing for an empty
  // line.
  if (localtime_r(&t, &local) != nullptr) std::strftime(out, sizeof out, "%Y-%m-%d %H:%M", &local);
  return out;
}

std::string endText(const ReplayHeader& h) {
  switch (h.end) {
    case ReplayEnd::LeftWon:
    case ReplayEnd::RightWon: {
      const bool left = h.end == ReplayEnd::LeftWon;
      std::string name = fighterName(left ? h.character1 : h.character2);
      // A fighter against himself is told apart by his side.
      if (h.character1 == h.character2) name += left ? " (LEFT)" : " (RIGHT)";
      return name + " WON";
    }
    case ReplayEnd::Draw:
      return kReplayRowTexts[kRowDraw];
    case ReplayEnd::Unfinished:
      return kReplayRowTexts[kRowNotFinished];
    default:
      return kReplayRowTexts[kRowWinnerUnknown];
  }
}

// The battle text font twice its size (the menu's font at its own where the list is missing).
struct Fonts {
  TextFont menu = {};
  TextFont small = {};
  // row and scale test the same flag, so a font and its factor come as a pair. Measuring with one
  // and drawing with the other would misplace every row.
  const TextFont& row() const { return small.listed ? small : menu; }
  int32_t scale() const { return small.listed ? kRowScale : 1; }
  int32_t rowHeight() const { return row().max_height * scale(); }
};

// A row's text from x (or ending at x: 'r').
void putRow(const Fonts& f, const std::string& line, int32_t x, int32_t y, char mode = 'l') {
  if (line.empty()) return;
  const int32_t w = Text_Width(line.c_str(), f.row()) * f.scale();
  const int32_t left = mode == 'r' ? x - w : mode == 'c' ? x - w / 2 : x;
  PutScaledText(line, left + w / 2, y, f.scale(), f.row());
}

int32_t entryHeight(const Fonts& f) {
  // Two rows, 2 pixels between them and 8 to spare. With rows 20 high an entry takes 50: its text
  // ends at y + 42, its highlight runs from y - 4 to y + 44, and the next entry's would start at y
  // + 46.
  return 2 * f.rowHeight() + 10;
}

void drawList(const Fonts& f, const std::vector<ShelvedReplay>& list, size_t choice, size_t first,
              size_t rows) {
  const TextFont& font = f.menu;
  Put_Text(kCentre, 16, text(kBrowseTitle), 'c', font);
  if (list.empty()) {
    Put_Text(kCentre, kListTop + 2 * font.max_height, text(kBrowseEmpty), 'c', font);
    return;
  }
  const std::string count = std::to_string(choice + 1) + " OF " + std::to_string(list.size());
  // The count is in a font of another height, so its top is shifted to make its bottom edge meet
  // the title's.
  putRow(f, count, kWidth - kMargin, 16 + font.max_height - f.rowHeight(), 'r');
  for (size_t i = first; i < list.size() && i < first + rows; ++i) {
    const int32_t y = kListTop + int32_t(i - first) * entryHeight(f);
    if (i == choice)
      HighlightBox(kMargin / 2, y - 4, kWidth - kMargin / 2, y + entryHeight(f) - 6, kRowHighlight);
    const ReplayRow row = ReplayRowOf(list[i]);
    const int32_t second = y + f.rowHeight() + 2;
    putRow(f, row.date, kMargin, y);
    putRow(f, row.fighters, kFightersX, y);
    putRow(f, row.length, kWidth - kMargin, y, 'r');
    putRow(f, row.mode, kMargin, second);
    putRow(f, row.end, kFightersX, second);
    putRow(f, row.kept, kWidth - kMargin, second, 'r');
  }
}

// A box of menu lines over the list's middle, the chosen one highlighted.
void drawBox(const Fonts& f, const std::vector<std::string>& heading,
             const std::vector<const char*>& lines, int32_t chosen) {
  const TextFont& font = f.menu;
  const int32_t h = font.max_height;
  int32_t wide = 0;
  for (const std::string& l : heading) wide = std::max(wide, Text_Width(l.c_str(), font));
  for (const char* l : lines) wide = std::max(wide, Text_Width(l, font));
  // Half a line separates a heading from the choices. With h = 30, one heading and two lines make
  // 90 + 15 = 105, and the top lands at 286 - 52 = 234.
  const int32_t tall = int32_t(heading.size() + lines.size()) * h + (heading.empty() ? 0 : h / 2);
  const int32_t top = (kListTop + kListBottom) / 2 - tall / 2;
  // The white box goes down first and the black one, 4 pixels smaller on each side, over it; what
  // remains of the white is the border.
  HighlightBox(kCentre - wide / 2 - 24, top - 16, kCentre + wide / 2 + 24, top + tall + 16,
               0xFFFF);
  HighlightBox(kCentre - wide / 2 - 20, top - 12, kCentre + wide / 2 + 20, top + tall + 12, 0);
  int32_t y = top;
  for (const std::string& l : heading) {
    Put_Text(kCentre, y, l.c_str(), 'c', font);
    y += h;
  }
  if (!heading.empty()) y += h / 2;
  for (size_t i = 0; i < lines.size(); ++i, y += h) {
    if (int32_t(i) == chosen) {
      const int32_t w = Text_Width(lines[i], font);
      HighlightBox(kCentre - w / 2, y, kCentre + w / 2, y + h);
    }
    Put_Text(kCentre, y, lines[i], 'c', font);
  }
}

// Choices and Question share the one option variable, so each step into either must set it: 0 for
// WATCH, 1 for NO. Question is reached from Choices or straight from the list by the Delete key,
// and both its answers lead back to List.
enum class BrowseStage { List, Choices, Question };

}  // namespace

std::string ReplayModeName(const ReplayHeader& h) {
  switch (h.mode) {
    case ReplayMode::Tournament:
      return "TOURNAMENT";
    case ReplayMode::Exhibition:
      return "EXHIBITION";
    case ReplayMode::Demonstration:
      return "DEMONSTRATION";
    case ReplayMode::Online:
      return "ONLINE";
    default:
      break;
  }
  // humans is not a count here: 3 means two players, and any value other than 0 and 3, 2 included,
  // gives "ONE PLAYER".
  return h.humans == 0 ? "DEMONSTRATION" : h.humans == 3 ? "TWO PLAYERS" : "ONE PLAYER";
}

std::string ReplayLengthText(uint32_t frames) {
  // Widened before multiplying so that a large frame count cannot wrap. The division drops a part
  // second, and there are no hours: 3725 seconds read "62:05".
  const uint64_t seconds = uint64_t(frames) * kFrameMs / 1000;
  char out[32];
  std::snprintf(out, sizeof out, "%llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                static_cast<unsigned long long>(seconds % 60));
  return out;
}

std::string WentAnotherWayLine(uint32_t frame) {
  return "IT WENT ANOTHER WAY FROM FRAME " + std::to_string(frame);
}

ReplayRow ReplayRowOf(const ShelvedReplay& e) {
  ReplayRow row;
  // The date and the kept mark come from the shelf entry, not the header, so they are filled in
  // before the readable test. An unreadable replay returns early with its length and mode empty.
  row.date = dateText(e.date);
  row.kept = e.kept ? kReplayRowTexts[kRowKept] : "";
  if (!e.readable) {
    row.fighters = std::filesystem::path(e.path).filename().string();
    row.end = kReplayRowTexts[kRowCannotBeRead];
    return row;
  }
  row.fighters = fighterName(e.header.character1) + " VS " + fighterName(e.header.character2);
  row.length = ReplayLengthText(e.frames);
  row.mode = ReplayModeName(e.header);
  row.end = endText(e.header);
  return row;
}

// Once the menu font is loaded, the loop is left only by its condition or a break, so both fonts
// are freed at the bottom; a return inside it would skip that. The result is true even when a
// failed mode switch or frame ends the screen.
bool ReplayBrowser() {
  static Fonts fonts;
  if (!GetMenuTextFont(fonts.menu, "Unable to get replays font.")) return false;
  // The list alone, silently: without it the rows are drawn in the menu's font.
  Get_TextFont(fonts.small, kBattleTextFontPath);
  const std::string folder = replayBrowser.folder.empty() ? ReplayFolder() : replayBrowser.folder;
  std::set<std::string> told;  // the unreadable replays whose reason is in the log
  std::vector<ShelvedReplay> list;
  // Reads the folder again and returns the position of the replay with the given file name, or 0
  // when none has it. Only the name is compared, because keeping a replay moves its file and so
  // changes the path.
  auto relist = [&](const std::string& keepAt) {
    list = ShelfReplays(folder);
    for (const ShelvedReplay& e : list)
      if (!e.readable && told.insert(e.path).second)
        LogError(("Replay cannot be read: " + e.error).c_str());
    size_t at = 0;
    for (size_t i = 0; i < list.size(); ++i)
      if (std::filesystem::path(list[i].path).filename() == keepAt) at = i;
    return at;
  };
  size_t choice = relist("");
  size_t first = 0;
  int32_t option = 0;
  BrowseStage stage = BrowseStage::List;
  std::string note;
  PressReader reader;
  reader.begin();
  auto chosenName = [&] {
    return list.empty() ? std::string()
                        : std::filesystem::path(list[choice].path).filename().string();
  };
  // The list must not be empty. e points into the list that relist replaces, so it must not be
  // used after that call. The name is copied out first, so the highlight follows the replay to its
  // new place.
  auto keep = [&] {
    const ShelvedReplay& e = list[choice];
    std::string error;
    if (!SetReplayKept(e.path, !e.kept, error)) {
      LogError(("Replay not moved: " + error).c_str());
      note = kReplayRowTexts[kRowNotKept];
    }
    choice = relist(chosenName());
  };
  auto erase = [&] {
    std::string error;
    if (!DeleteReplay(list[choice].path, error)) {
      LogError(("Replay not deleted: " + error).c_str());
      note = kReplayRowTexts[kRowNotDeleted];
    }
    const size_t was = choice;
    relist("");
    // The highlight stays at the same position, now on the following replay; after deleting the
    // last of five it moves from 4 to 3.
    choice = list.empty() ? 0 : std::min(was, list.size() - 1);
  };
  auto watch = [&] {
    const ShelvedReplay& e = list[choice];
    Replay replay;
    std::string error;
    ReplayOutcome outcome;
    // A replay that does not load is never run, and outcome is read only once both calls have
    // succeeded.
    if (!LoadReplay(e.path, replay, error) ||
        !RunReplay(replay, {true, true}, fights, outcome, error)) {
      LogError(("Replay cannot be played: " + error).c_str());
      note = kReplayRowTexts[kRowCannotPlay];
      return;
    }
    if (!outcome.reproduced) note = WentAnotherWayLine(outcome.firstBad);
    if (replayBrowser.watched) replayBrowser.watched(e, outcome);
  };
  while (!QuitPending()) {
    // Asked for on every pass, not just on entry, so the list has its own mode again after the
    // viewer returns.
    if (!DDSwitchMode(kWidth, kHeight, ModeSwitchCaller::Menu)) break;
    // At least one row, even with a very tall font. The next two lines scroll just far enough to
    // show the choice: with 7 rows and choice 9, first becomes 3 and entries 3 to 9 show.
    const size_t rows = size_t(std::max(1, (kListBottom - kListTop) / entryHeight(fonts)));
    if (choice < first) first = choice;
    if (choice >= first + rows) first = choice + 1 - rows;
    BeginFrame();
    DDClearSurface(display.back);
    drawList(fonts, list, choice, first, rows);
    if (!note.empty()) putRow(fonts, note, kCentre, kListBottom + 4, 'c');
    putRow(fonts, kReplayRowTexts[kRowHelp], kCentre, kHeight - 2 * fonts.rowHeight() - 8, 'c');
    putRow(fonts, kReplayRowTexts[kRowKeys], kCentre, kHeight - fonts.rowHeight() - 6, 'c');
    const bool kept = !list.empty() && list[choice].kept;
    // The order must match the option numbers tested below and the count in kBrowseChoices.
    std::vector<const char*> choices = {text(kBrowseWatch), text(kept ? kBrowseLetGo : kBrowseKeep),
                                        text(kBrowseDelete), text(kBrowseBack)};
    if (stage == BrowseStage::Choices) {
      drawBox(fonts, {}, choices, option);
    } else if (stage == BrowseStage::Question) {
      drawBox(fonts, {text(kBrowseDeleteThis)}, {text(kBrowseYes), text(kBrowseNo)}, option);
    }
    if (!EndScreenFrame()) break;
    Presses p;
    if (!reader.read(p, false)) break;
    auto key = [&](uint8_t code) {
      return std::find(p.keys.begin(), p.keys.end(), code) != p.keys.end();
    };
    if (stage == BrowseStage::List) {
      // Tested before the empty list is skipped, so an empty list can still be left. The skip in
      // turn protects the remainders by list.size() and each use of list[choice] below.
      if (p.back) break;
      if (list.empty()) continue;
      if (p.up || p.down) note.clear();
      // The size is added before 1 is taken off because the index is unsigned: from 0 in a list of
      // 5, (0 + 5 - 1) % 5 gives 4.
      if (p.up) choice = (choice + list.size() - 1) % list.size();
      if (p.down) choice = (choice + 1) % list.size();
      if (key(kKeyK)) {
        note.clear();
        keep();
      } else if (key(kKeyDelete)) {
        stage = BrowseStage::Question;
        option = 1;  // NO until the player moves to YES
      } else if (p.choose) {
        note.clear();
        stage = BrowseStage::Choices;
        option = 0;
      }
    } else if (stage == BrowseStage::Choices) {
      if (p.back) stage = BrowseStage::List;
      if (p.up) option = (option + kBrowseChoices - 1) % kBrowseChoices;
      if (p.down) option = (option + 1) % kBrowseChoices;
      if (!p.choose) continue;
      // Set before the choice is acted on, so BACK needs no branch of its own and DELETE simply
      // overrides it with the question.
      stage = BrowseStage::List;
      if (option == 0) {
        watch();
        reader.begin();  // the Escape that left the viewer does not leave the list
      } else if (option == 1) {
        keep();
      } else if (option == 2) {
        stage = BrowseStage::Question;
        option = 1;
      }
    } else {
      // With only two lines, either arrow swaps them.
      if (p.up || p.down) option = 1 - option;
      // Y and N answer whichever line is highlighted; the choose press takes the highlighted line,
      // after this reading's arrows have moved it.
      const bool yes = key(kKeyY) || (p.choose && option == 0);
      const bool no = key(kKeyN) || p.back || (p.choose && option == 1);
      if (yes) erase();
      if (yes || no) stage = BrowseStage::List;
    }
  }
  Free_TextFont(fonts.menu);
  Free_TextFont(fonts.small);
  return true;
}
