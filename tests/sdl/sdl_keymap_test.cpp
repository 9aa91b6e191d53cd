// Tests of the scancode table: every key of a PC keyboard, found by SDL's own key names.
#include "platform/sdl/sdl_keymap.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace platform {
namespace {

// Checks the scancode table from both directions. The first test looks up each listed key and
// compares its DirectInput code; the second walks through every scancode and checks that each code
// given is a defined one, that only known twins share a code, and that the mapped scancodes are
// exactly the listed ones. A new mapping therefore needs a row in one of the tables here, and a
// shared code needs an entry among the twins as well. A code of 0 means that the scancode has no
// key.
struct NamedKey {
  const char* name;  // as SDL names the key
  // Two rows may carry the same code when SDL has two scancodes for one key, as PrintScreen and
  // SysReq do with 0xB7.
  uint8_t code;
};

// A full 105-key keyboard plus the media and Japanese keys, with their DirectInput codes.
constexpr NamedKey kPcKeyboard[] = {
    {"Escape", 0x01},
    {"F1", 0x3B},
    {"F2", 0x3C},
    {"F3", 0x3D},
    {"F4", 0x3E},
    {"F5", 0x3F},
    {"F6", 0x40},
    {"F7", 0x41},
    {"F8", 0x42},
    {"F9", 0x43},
    {"F10", 0x44},
    {"F11", 0x57},
    {"F12", 0x58},
    {"F13", 0x64},
    {"F14", 0x65},
    {"F15", 0x66},
    {"PrintScreen", 0xB7},
    {"SysReq", 0xB7},
    {"ScrollLock", 0x46},
    {"Pause", 0xC5},
    {"`", 0x29},
    {"1", 0x02},
    {"2", 0x03},
    {"3", 0x04},
    {"4", 0x05},
    {"5", 0x06},
    {"6", 0x07},
    {"7", 0x08},
    {"8", 0x09},
    {"9", 0x0A},
    {"0", 0x0B},
    {"-", 0x0C},
    {"=", 0x0D},
    {"Backspace", 0x0E},
    {"Tab", 0x0F},
    {"Q", 0x10},
    {"W", 0x11},
    {"E", 0x12},
    {"R", 0x13},
    {"T", 0x14},
    {"Y", 0x15},
    {"U", 0x16},
    {"I", 0x17},
    {"O", 0x18},
    {"P", 0x19},
    {"[", 0x1A},
    {"]", 0x1B},
    {"\\", 0x2B},
    {"#", 0x2B},
    {"CapsLock", 0x3A},
    {"A", 0x1E},
    {"S", 0x1F},
    {"D", 0x20},
    {"F", 0x21},
    {"G", 0x22},
    {"H", 0x23},
    {"J", 0x24},
    {"K", 0x25},
    {"L", 0x26},
    {";", 0x27},
    {"'", 0x28},
    {"Return", 0x1C},
    {"Left Shift", 0x2A},
    {"Z", 0x2C},
    {"X", 0x2D},
    {"C", 0x2E},
    {"V", 0x2F},
    {"B", 0x30},
    {"N", 0x31},
    {"M", 0x32},
    {",", 0x33},
    {".", 0x34},
    {"/", 0x35},
    {"Right Shift", 0x36},
    {"Left Ctrl", 0x1D},
    {"Left GUI", 0xDB},
    {"Left Alt", 0x38},
    {"Space", 0x39},
    {"Right Alt", 0xB8},
    {"Right GUI", 0xDC},
    {"Application", 0xDD},
    {"Menu", 0xDD},
    {"Right Ctrl", 0x9D},
    {"Insert", 0xD2},
    {"Home", 0xC7},
    {"PageUp", 0xC9},
    {"Delete", 0xD3},
    {"End", 0xCF},
    {"PageDown", 0xD1},
    {"Up", 0xC8},
    {"Left", 0xCB},
    {"Down", 0xD0},
    {"Right", 0xCD},
    {"Numlock", 0x45},
    {"Keypad /", 0xB5},
    {"Keypad *", 0x37},
    {"Keypad -", 0x4A},
    {"Keypad 7", 0x47},
    {"Keypad 8", 0x48},
    {"Keypad 9", 0x49},
    {"Keypad +", 0x4E},
    {"Keypad 4", 0x4B},
    {"Keypad 5", 0x4C},
    {"Keypad 6", 0x4D},
    {"Keypad 1", 0x4F},
    {"Keypad 2", 0x50},
    {"Keypad 3", 0x51},
    {"Keypad Enter", 0x9C},
    {"Keypad 0", 0x52},
    {"Keypad .", 0x53},
    {"Keypad ,", 0xB3},
    {"Keypad =", 0x8D},
    {"Mute", 0xA0},
    {"AudioMute", 0xA0},
    {"VolumeDown", 0xAE},
    {"VolumeUp", 0xB0},
    {"AudioPrev", 0x90},
    {"AudioNext", 0x99},
    {"AudioPlay", 0xA2},
    {"AudioStop", 0xA4},
    {"MediaSelect", 0xED},
    {"Mail", 0xEC},
    {"Calculator", 0xA1},
    {"Computer", 0xEB},
    {"AC Search", 0xE5},
    {"AC Home", 0xB2},
    {"AC Back", 0xEA},
    {"AC Forward", 0xE9},
    {"AC Stop", 0xE8},
    {"AC Refresh", 0xE7},
    {"AC Bookmarks", 0xE6},
    {"Power", 0xDE},
    {"Sleep", 0xDF},
};

// Keys SDL gives no name: the ISO 102nd key and the Japanese and Brazilian keys.
constexpr std::pair<SDL_Scancode, uint8_t> kNamelessKeys[] = {
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56}, {SDL_SCANCODE_INTERNATIONAL1, 0x73},
    {SDL_SCANCODE_INTERNATIONAL2, 0x70}, {SDL_SCANCODE_INTERNATIONAL3, 0x7D},
    {SDL_SCANCODE_INTERNATIONAL4, 0x79}, {SDL_SCANCODE_INTERNATIONAL5, 0x7B},
};

// The 144 codes DirectInput defines for keys; the game looks at no others.
bool definedKeyCode(int code) {
  // Both ends are included, so a single code is written as a range from itself to itself, and
  // 0x54, between the first two ranges, is not a key. The ranges are wider than the tables above:
  // 0x7E is defined, though no row uses it.
  const std::pair<int, int> ranges[] = {
      {0x01, 0x53}, {0x56, 0x58}, {0x64, 0x66}, {0x70, 0x70}, {0x73, 0x73}, {0x79, 0x79},
      {0x7B, 0x7B}, {0x7D, 0x7E}, {0x8D, 0x8D}, {0x90, 0x97}, {0x99, 0x99}, {0x9C, 0x9D},
      {0xA0, 0xA2}, {0xA4, 0xA4}, {0xAE, 0xAE}, {0xB0, 0xB0}, {0xB2, 0xB3}, {0xB5, 0xB5},
      {0xB7, 0xB8}, {0xC5, 0xC5}, {0xC7, 0xC9}, {0xCB, 0xCB}, {0xCD, 0xCD}, {0xCF, 0xD3},
      {0xDB, 0xDF}, {0xE3, 0xE3}, {0xE5, 0xED}};
  for (const auto& [low, high] : ranges) {
    if (code >= low && code <= high) return true;
  }
  return false;
}

TEST(SdlKeymap, EveryKeyOfAPcKeyboardHasItsDirectInputCode) {
  for (const NamedKey& key : kPcKeyboard) {
    const SDL_Scancode scancode = SDL_GetScancodeFromName(key.name);
    // Stops at a misspelt name, which would otherwise be looked up as SDL_SCANCODE_UNKNOWN and
    // reported as a wrong code.
    ASSERT_NE(scancode, SDL_SCANCODE_UNKNOWN) << "SDL has no key named " << key.name;
    // The casts make a failure print numbers, since a uint8_t would be shown as a character.
    EXPECT_EQ(int(directInputCode(scancode)), int(key.code)) << key.name;
  }
  for (const auto& [scancode, code] : kNamelessKeys) {
    EXPECT_EQ(int(directInputCode(scancode)), int(code)) << "scancode " << scancode;
  }
}

TEST(SdlKeymap, CodesAreDefinedKeysAndOnlyRealTwinsShareOne) {
  // Inverts the table, from each code to the scancodes that give it, so that shared codes stand
  // out as lists longer than one.
  std::map<int, std::vector<int>> scancodesByCode;
  for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
    const int code = directInputCode(scancode);
    // Scancodes without a key are left out here, so they count neither as sharing code 0 nor as
    // mapped.
    if (code == 0) continue;
    EXPECT_TRUE(definedKeyCode(code))
        << "scancode " << scancode << " gives 0x" << std::hex << code << ", which no key has";
    scancodesByCode[code].push_back(scancode);
  }
  // One key reaching SDL under two scancodes, depending on the keyboard or the driver.
  const std::map<int, std::set<int>> twins = {
      {0x2B, {SDL_SCANCODE_BACKSLASH, SDL_SCANCODE_NONUSHASH}},
      {0xA0, {SDL_SCANCODE_MUTE, SDL_SCANCODE_AUDIOMUTE}},
      {0xB7, {SDL_SCANCODE_PRINTSCREEN, SDL_SCANCODE_SYSREQ}},
      {0xDD, {SDL_SCANCODE_APPLICATION, SDL_SCANCODE_MENU}},
  };
  for (const auto& [code, scancodes] : scancodesByCode) {
    // A twin pair with only one half mapped passes here, but the comparison with the listed keys
    // at the end catches it, because both halves have rows.
    if (scancodes.size() == 1) continue;
    const auto twin = twins.find(code);
    // Must be an ASSERT, because the next check reads through the iterator, which is not valid at
    // the end of the map.
    ASSERT_NE(twin, twins.end()) << "code 0x" << std::hex << code << " has " << scancodes.size()
                                 << " scancodes";
    // The whole group has to match, so a third scancode giving 0x2B fails even though that code is
    // a known twin.
    EXPECT_EQ(std::set<int>(scancodes.begin(), scancodes.end()), twin->second);
  }
  // Nothing is mapped that the tables above do not check.
  std::set<int> listed;
  // A name unknown to SDL would add scancode 0 to this set and show up as a difference below.
  for (const NamedKey& key : kPcKeyboard) listed.insert(SDL_GetScancodeFromName(key.name));
  for (const auto& [scancode, code] : kNamelessKeys) listed.insert(scancode);
  std::set<int> mapped;
  for (const auto& [code, scancodes] : scancodesByCode)
    mapped.insert(scancodes.begin(), scancodes.end());
  // Equality works both ways: it fails for a mapping without a row and for a row whose scancode
  // gives 0.
  EXPECT_EQ(mapped, listed);
}

// Besides real keys without a code, this tries numbers outside SDL's range. SDL_NUM_SCANCODES is
// 512, so 511 is the last valid scancode, and 512 is the first that must give 0 without a table
// entry being read.
TEST(SdlKeymap, KeysWithoutACodeAndOutOfRangeScancodesGiveZero) {
  for (const int scancode :
       {int(SDL_SCANCODE_UNKNOWN), int(SDL_SCANCODE_F16), int(SDL_SCANCODE_KP_00),
        int(SDL_SCANCODE_LANG1), int(SDL_SCANCODE_MODE), int(SDL_SCANCODE_BRIGHTNESSUP), -1, 512,
        100000}) {
    EXPECT_EQ(directInputCode(scancode), 0) << scancode;
  }
}

}  // namespace
}  // namespace platform
