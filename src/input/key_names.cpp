// The key name table: every named keyboard code.
#include "input/key_names.h"

#include <cctype>

namespace {

// One constant table links key names to keyboard codes and is searched from the top in both
// directions. KeyCodeFromName compares text through sameName, while KeyNameFromCode compares the
// code byte. Nothing is changed at run time, so the lookups need no set-up and can be called in
// any order.
struct KeyName {
  const char* name;
  uint8_t code;
};

// Names must be in capitals, because sameName raises only the caller's text to upper case. A code
// listed twice would give back its first name only.
constexpr KeyName kKeyNames[] = {
    {"ESCAPE", 0x01},     {"1", 0x02},          {"2", 0x03},           {"3", 0x04},
    {"4", 0x05},          {"5", 0x06},          {"6", 0x07},           {"7", 0x08},
    {"8", 0x09},          {"9", 0x0A},          {"0", 0x0B},           {"MINUS", 0x0C},
    {"EQUALS", 0x0D},     {"BACK", 0x0E},       {"TAB", 0x0F},         {"Q", 0x10},
    {"W", 0x11},          {"E", 0x12},          {"R", 0x13},           {"T", 0x14},
    {"Y", 0x15},          {"U", 0x16},          {"I", 0x17},           {"O", 0x18},
    {"P", 0x19},          {"LBRACKET", 0x1A},   {"RBRACKET", 0x1B},    {"RETURN", 0x1C},
    {"LCONTROL", 0x1D},   {"A", 0x1E},          {"S", 0x1F},           {"D", 0x20},
    {"F", 0x21},          {"G", 0x22},          {"H", 0x23},           {"J", 0x24},
    {"K", 0x25},          {"L", 0x26},          {"SEMICOLON", 0x27},   {"APOSTROPHE", 0x28},
    {"GRAVE", 0x29},      {"LSHIFT", 0x2A},     {"BACKSLASH", 0x2B},   {"Z", 0x2C},
    {"X", 0x2D},          {"C", 0x2E},          {"V", 0x2F},           {"B", 0x30},
    {"N", 0x31},          {"M", 0x32},          {"COMMA", 0x33},       {"PERIOD", 0x34},
    {"SLASH", 0x35},      {"RSHIFT", 0x36},     {"MULTIPLY", 0x37},    {"LMENU", 0x38},
    {"SPACE", 0x39},      {"CAPITAL", 0x3A},    {"F1", 0x3B},          {"F2", 0x3C},
    {"F3", 0x3D},         {"F4", 0x3E},         {"F5", 0x3F},          {"F6", 0x40},
    {"F7", 0x41},         {"F8", 0x42},         {"F9", 0x43},          {"F10", 0x44},
    {"NUMLOCK", 0x45},    {"SCROLL", 0x46},     {"NUMPAD7", 0x47},     {"NUMPAD8", 0x48},
    {"NUMPAD9", 0x49},    {"SUBTRACT", 0x4A},   {"NUMPAD4", 0x4B},     {"NUMPAD5", 0x4C},
    {"NUMPAD6", 0x4D},    {"ADD", 0x4E},        {"NUMPAD1", 0x4F},     {"NUMPAD2", 0x50},
    {"NUMPAD3", 0x51},    {"NUMPAD0", 0x52},    {"DECIMAL", 0x53},     {"F11", 0x57},
    {"F12", 0x58},        {"NUMPADENTER", 0x9C}, {"RCONTROL", 0x9D},   {"DIVIDE", 0xB5},
    {"SYSRQ", 0xB7},      {"RMENU", 0xB8},      {"PAUSE", 0xC5},       {"HOME", 0xC7},
    {"UP", 0xC8},         {"PRIOR", 0xC9},      {"LEFT", 0xCB},        {"RIGHT", 0xCD},
    {"END", 0xCF},        {"DOWN", 0xD0},       {"NEXT", 0xD1},        {"INSERT", 0xD2},
    {"DELETE", 0xD3},     {"LWIN", 0xDB},       {"RWIN", 0xDC},        {"APPS", 0xDD},
};

bool sameName(std::string_view a, const char* b) {
  size_t i = 0;
  for (; i < a.size(); ++i) {
    // Stops at the end of the table name, so "F10" does not match "F1" and b is never read past
    // its terminator.
    if (b[i] == '\0') return false;
    // The cast matters: toupper is undefined for negative char values other than EOF.
    if (std::toupper(static_cast<unsigned char>(a[i])) != static_cast<unsigned char>(b[i]))
      return false;
  }
  // The table name must end here too, otherwise "F1" would match "F10".
  return b[i] == '\0';
}

}  // namespace

// Codes widen from an unsigned byte, so even 0xDD comes back as 221 and cannot be confused with
// -1. An empty name matches no entry and also gives -1.
int32_t KeyCodeFromName(std::string_view name) {
  for (const KeyName& k : kKeyNames)
    if (sameName(name, k.name)) return k.code;
  return -1;
}

// The result points to a string literal: it stays valid for the whole run and must not be freed.
// Code 0 has no entry, so it gives nullptr.
const char* KeyNameFromCode(uint8_t code) {
  for (const KeyName& k : kKeyNames)
    if (k.code == code) return k.name;
  return nullptr;
}
