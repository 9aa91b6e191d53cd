// The replay browser: the replays folder's list, newest first, each with its date, fighters,
// length, mode and end; a replay watched in the viewer, kept (never pruned) or deleted after a
// question. Reached from the title menu's R, by vantorel --replays and the desktop's "Watch
// replays". Keyboard and the first pad.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "replay/replay_play.h"
#include "replay/replay_shelf.h"

// The fixed texts in the menu text font: the title, the empty list, a replay's choices and the
// question before deleting.
enum ReplayBrowserText {
  kBrowseTitle,
  kBrowseEmpty,
  kBrowseWatch,
  kBrowseKeep,
  kBrowseLetGo,
  kBrowseDelete,
  kBrowseBack,
  kBrowseDeleteThis,
  kBrowseYes,
  kBrowseNo,
  kReplayBrowserTextCount
};
// A replay's choices: WATCH, KEEP or DO NOT KEEP, DELETE, BACK.
constexpr int kBrowseChoices = 4;
constexpr const char* kReplayBrowserTexts[kReplayBrowserTextCount] = {
    "REPLAYS", "NO REPLAYS YET", "WATCH", "KEEP", "DO NOT KEEP",
    "DELETE",  "BACK",           "DELETE THIS REPLAY?", "YES", "NO"};

// The list's texts, in the battle text font drawn twice its size: help, marks and notes.
enum ReplayRowText {
  kRowHelp,
  kRowKeys,
  kRowKept,
  kRowCannotBeRead,
  kRowDraw,
  kRowNotFinished,
  kRowWinnerUnknown,
  kRowCannotPlay,
  kRowNotKept,
  kRowNotDeleted,
  kReplayRowTextCount
};
constexpr const char* kReplayRowTexts[kReplayRowTextCount] = {
    "RETURN OR PAD 1: CHOOSE   ESCAPE OR PAD 2: BACK",
    "K: KEEP   DELETE: DELETE",
    "KEPT",
    "CANNOT BE READ",
    "DRAW",
    "NOT FINISHED",
    "WINNER UNKNOWN",
    "IT CANNOT BE PLAYED: SEE THE ERROR LOG",
    "IT COULD NOT BE MOVED: SEE THE ERROR LOG",
    "IT COULD NOT BE DELETED: SEE THE ERROR LOG"};
constexpr int32_t kRowScale = 2;  // the battle text font's size on the list

// One replay's line on the list, in two rows: the date, the fighters and the length above; the
// mode, how it ended and whether it is kept below. A replay the game cannot read shows its
// file's name and CANNOT BE READ.
struct ReplayRow {
  std::string date;      // local time: "2026-12-01 10:00"
  std::string fighters;  // "KORRIN VS TALDO"
  std::string length;    // "1:23"
  std::string mode;      // "EXHIBITION"
  std::string end;       // "KORRIN WON", "DRAW", "NOT FINISHED", "WINNER UNKNOWN"
  std::string kept;      // "KEPT" or empty
};
ReplayRow ReplayRowOf(const ShelvedReplay& entry);
// The mode a replay names; for replays of versions 1 and 2, told from its humans: no human
// was a demonstration, one "ONE PLAYER", two "TWO PLAYERS".
std::string ReplayModeName(const ReplayHeader& header);
// A battle's length from its frames: minutes and seconds, "m:ss".
std::string ReplayLengthText(uint32_t frames);
// The line under the list after watching a replay that went another way.
std::string WentAnotherWayLine(uint32_t frame);

// What the browser works on; the game's are the replays folder and the viewer.
struct ReplayBrowserSetup {
  std::string folder;  // empty: ReplayFolder()
  // Told of each replay watched to its end or left, with how it went (tests).
  std::function<void(const ShelvedReplay&, const ReplayOutcome&)> watched;
};
extern ReplayBrowserSetup replayBrowser;

// The screen itself: returns when the player backs out or the window is closed (QuitPending
// then says so). False when its font could not be read.
bool ReplayBrowser();
