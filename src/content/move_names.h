// A form's move names: the attack file gives its moves no names, so a names file beside it
// ("korrin.atk": "korrin.names") can, for training's move list. It shapes no fight: it is read
// apart from the files a fight reads, so it is in no replay's record of them.
//
// The file: one move a line, "<list> <number> <name>", the list "special", "bigki" or "meteo",
// the number the move's place in that list of the attack file (from 1), the name the rest of the
// line (1 to 32 printable characters). Blank lines and lines starting with '#' are passed over.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

constexpr int32_t kMaxMoveNameLength = 32;

struct MoveNames {
  // By place in each list of the attack file; empty where the file names none.
  std::vector<std::string> specials, bigKiAttacks, meteos;
};

// The names file beside an attack file: its name with ".atk" (in any case) replaced, or added
// to, by ".names".
std::string MoveNamesPath(const std::string& attackPath);

// Reads names from a stream: a line that does not read is logged, naming the file and the line,
// and skipped. At most 1,000 lines are read.
MoveNames ParseMoveNames(std::istream& in, const std::string& path);

// Reads the names file of an attack file (path as the game names files); false when there is
// none, the names then all empty.
bool ReadMoveNames(const std::string& attackPath, MoveNames& names);

// A move's name, or empty.
const std::string& MoveName(const std::vector<std::string>& list, int32_t index);
