// The players' key files "player1.key" and "player2.key": ten hexadecimal key codes each.
#pragma once

#include <cstdint>

constexpr int kKeyBindings = 10;  // Up, Down, Left, Right, Fist, Foot, Ki Shot, Ki Powerup,
                                  // Travel, Flickstep
constexpr int kSelectKeys = 5;    // character select reads Up, Down, Left, Right and Fist

constexpr const char* kPlayerKeyFiles[2] = {"player1.key", "player2.key"};
constexpr const char* kDefaultKeys[2] = {" 12 2D 1F 20 2 3 4 5 6 7",
                                         " C8 D0 CB CD D2 C7 C9 D3 CF D1"};

// Program entry, once: writes each key file that does not exist, or that holds fewer than ten
// codes and nothing else (a write cut short), with its default bindings. A file that cannot be
// written is logged, and its side reads the default bindings until a whole file is there.
void WriteDefaultKeys();

// Fighter reset (ten codes) and character select (five): reads up to count codes into keys in
// file order and gives how many were read. A code that cannot be read leaves it and every later
// entry as they were; a missing file is logged and reads nothing. A code above FF is logged
// (once a read) and binds no key (0), and the read goes on.
int ReadKeyCodes(const char* path, int32_t* keys, int count);
// Whether ReadKeyCodes has bindings for path to give without logging one missing: the file is
// there, or its side plays the default bindings in memory.
bool KeyBindingsThere(const char* path);
