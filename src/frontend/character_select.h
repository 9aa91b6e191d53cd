// Character select: both sides pick their fighters on a grid of eight boxes (and a hidden ninth),
// then a short versus presentation of the pair.
#pragma once

#include <cstdint>

#include "content/roster.h"

constexpr int kGridCharacters = 8;        // characters 0 to 7 have a box
constexpr int32_t kHiddenCharacter = 8;   // no box, no name, no voice
constexpr int32_t kPickFrameLimit = 500;  // picking ends by itself after this many frames
constexpr const char* kSelectMusicPath = "music\\cselect.mid";
// The picking's last seconds are counted in the screen's bottom right corner, in the menu text
// font: "3", "2", "1", the frame the picking ends by itself still showing "1".
constexpr int32_t kCountdownSeconds = 3;
constexpr int32_t kCountdownRight = 788;  // the count's right edge
constexpr int32_t kCountdownBottom = 592;

// The count shown on the frame that makes pickFrames (1 to kPickFrameLimit); none before.
const char* PickCountdownText(int32_t pickFrames);

// The mode drivers: with humans 1, 2 or 3 those sides pick, then (skip 0) the versus
// presentation; with humans 0 only the presentation of character1 against character2. Writes
// character1 and character2 and gives 0 when backed out with Escape, when something failed
// or the window was closed; otherwise 3 when both sides played, 1 or 2 for one side, 4 for none.
int32_t CharacterSelect(int32_t humans, int32_t skipPresentation);
// The same, each joined side's cursor starting on its entry of first and second (the left's and
// the right's) in place of box 0, when it is a box or the hidden character (-1: box 0). With
// playerOneKeys, every joined side picks with player one's keys (and F1 for the hidden
// character): online, where the one player at this machine may be on either side.
int32_t CharacterSelectFrom(int32_t humans, int32_t skipPresentation, int32_t first,
                            int32_t second, bool playerOneKeys = false);

// Character select, when a cursor first stands on a character: loads the portrait at path into
// the entry, keyed on red; 1 when loaded, 0 after logging why not.
int GetPortrait(RosterEntry& entry, const char* path);
