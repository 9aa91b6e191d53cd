// Reading helpers the sprite sheet, animation and attack readers share: every failed read
// becomes one log line naming the file and false.
#pragma once

#include <cstddef>
#include <cstdint>

#include "shell/token_reader.h"

// Readers: the integer, token or letter read, or false after logging why it could not be.
bool readFileNumber(TokenReader& in, const char* path, int32_t& value);
bool readFileLetter(TokenReader& in, const char* path, char& letter);
bool readFileLetterAfterBlanks(TokenReader& in, const char* path, char& letter);
// Readers meeting a number their tables cannot hold: logs "<path> names <what> <number>.";
// always false.
bool failNamed(const char* path, const char* what, int32_t number);
// Readers storing text fields: the text, cut to cap - 1 characters, with every byte after its
// end zeroed so equal records compare equal.
void copyFieldText(char* dst, const char* src, size_t cap);
