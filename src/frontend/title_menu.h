// The title screen: the title picture alone until a key is pressed, then the main menu over it.
#pragma once

#include <cstdint>

constexpr const char* kMenuFontPath = "fonts\\menufont.dat";
constexpr const char* kTitlePicturePath = "interface\\attract\\titlescreen.bmp";
constexpr const char* kTitleMusicPath = "music\\title.mid";
// Frames the title picture or the menu stays up untouched before it gives way.
constexpr int32_t kTitleIdleFrames = 3000;

// menuChoice codes the title screen leaves.
constexpr int32_t kChoiceQuit = -1;
constexpr int32_t kChoiceAttract = 0;
constexpr int32_t kChoiceOptions = 1;
constexpr int32_t kChoiceTraining = 2;
constexpr int32_t kChoiceDemonstration = 3;
constexpr int32_t kChoiceExhibition = 4;
constexpr int32_t kChoiceTournament = 5;
// The online screen, on O in the menu (which takes no other letter but R, below).
constexpr int32_t kChoiceOnline = 6;
constexpr uint8_t DIK_O = 0x18;
// The replay browser, on R in the menu.
constexpr int32_t kChoiceReplays = 7;
constexpr uint8_t DIK_R = 0x13;
// The menu's corner line naming those keys, in the battle text font: the online screen's, and
// after it the replay browser's.
constexpr const char* kOnlineHint = "O: PLAY ONLINE";
constexpr const char* kReplaysHint = "R: REPLAYS";

// The mode loop, between modes: true with the user's choice in menuChoice; false when
// something failed (logged) or the window was closed with exit code 0.
bool TitleMenu();
