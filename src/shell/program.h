// The program: start-up in a fixed order, the mode loop with its mode drivers, and shut-down.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/backend.h"

// The title menu's choice, read by the mode loop.
extern int32_t menuChoice;
// Roster indices of the two fighters (0 to 8), kept between modes.
extern int32_t character1;
extern int32_t character2;

// Handles the program keeps from start-up to the end.
struct ProgramHandles {
  platform::WindowHandle window;
  uint32_t timer;
};
extern ProgramHandles handles;

// The screens the mode loop runs. Each is one call that runs its own frame loop.
struct Screens {
  std::function<bool()> titleMenu;    // false when the program is to end
  std::function<bool()> optionsMenu;  // false on failure: the program ends at once
  // (humans to start with, skip presentation) -> 0 when backed out, else the humans code
  std::function<int32_t(int32_t, int32_t)> characterSelect;
  // (character1, character2, humans) -> 1 or 2 for the winning side, 0 otherwise
  std::function<int32_t(int32_t, int32_t, int32_t)> runBattle;
  std::function<void(int32_t, int32_t, int32_t)> runTraining;
  std::function<bool()> onlineMenu;  // the online screen (the game's own, set by its entry)
  std::function<bool()> replayBrowser;  // the replays folder's list, watched from
};
// The screens that exist; a screen not set yet ends the mode loop (title) or counts as backed
// out (the others).
extern Screens screens;

// The screen running now ("title", "select", "battle", "training", "options", "online",
// "replays"; "none" between
// them), for tools that trace a run.
extern const char* currentScreen;
// The lines of the content message the last frame drew (a file that failed, and why; none:
// empty), for the same tools and the tests.
extern std::vector<std::string> contentMessageShown;
// WinMain seeds the random numbers from the clock unless a tool has seeded them itself.
extern bool seedFromClock;

// The game's exit statuses: a normal end; a failure to start or to do what the command line
// asked (said in a message box too); a refused command line (cli::kStatusUsage).
constexpr int kExitNormal = 0;
constexpr int kExitFailure = 1;

// The program: exit status 0 after a normal end, 1 after a start-up failure or a failed
// options screen. Runs on the installed backend.
int WinMain();
// WinMain's start-up: window, devices, roster, surfaces, timer and key files in their order;
// false after logging the failing step.
bool StartUp(bool writeKeyFiles = true);
// vantorel --replay: starts the program as WinMain does (writing no key files), plays the replay
// in the window with the viewer's keys, and shuts down. The exit status: 0 when it played, 1
// with a message (standard error, the log, a message box) when the file or its content would
// not do.
int WatchReplay(const std::string& path);
// After an online match started from the command line: the title screen and the modes, as
// WinMain runs them after its start-up, then the shut-down; the exit status.
int ContinueToTitle();
// WinMain's end after the mode loop: the display, then the music.
void ShutDown();
// Registers the window class and makes the window; true when the window exists.
bool WinInit();
// Mode drivers of the title menu's choices.
void RunTournament();
void RunExhibition();
