// The options screen and the key configuration that rebinds a player's ten keys; G on it opens
// the pad set-up.
#pragma once

struct Font;
struct TextFont;

constexpr const char* kOptionsFilePath = "options.cfg";

// The mode loop, for the title menu's "Options": true when the user leaves (Save and Exit or
// Escape) or the window was closed; false after logging a failure.
bool OptionsMenu();
// The options screen, on "Set Left Keys" or "Set Right Keys": asks for the ten keys one by one
// and writes each to the key file at path as it is pressed.
void KeyConfig(const char* path);
// The options screen and the screens it opens, on start: loads the menu font into font; on
// failure logs the font's problem and then failure, frees what was read and gives false.
bool GetMenuFont(Font& font, const char* failure);
// The same for the menu text font, with the menu font's letters where it is missing.
bool GetMenuTextFont(TextFont& font, const char* failure);
