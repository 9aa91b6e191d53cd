// The nine fighters of the default roster.
#include "roster.h"

#include <cctype>

#include "image.h"

namespace kit {

const std::vector<CharacterLook>& rosterLooks() {
  // The select screen names its files by fixed letters k, v, t, g, r, f, c and b in grid
  // order, so each grid fighter's name starts with its letter.
  static const std::vector<CharacterLook> looks = {
      {"Korrin", 'k', 1, rgb(230, 120, 40), 0, 1}, {"Vessa", 'v', 0, rgb(60, 170, 200), 1, 2},
      {"Taldo", 't', 0, rgb(90, 110, 220), 2, 3},  {"Grusk", 'g', 0, rgb(120, 150, 60), 3, 4},
      {"Riven", 'r', 1, rgb(200, 50, 60), 4, 5},   {"Fenna", 'f', 0, rgb(240, 200, 60), 5, 1},
      {"Corvo", 'c', 0, rgb(205, 210, 222), 6, 2}, {"Brakka", 'b', 0, rgb(170, 100, 60), 7, 3},
      {"Zerath", 'z', 1, rgb(150, 60, 220), 8, 4},
  };
  return looks;
}

std::string folderName(const std::string& name) {
  std::string s;
  for (char c : name) s += char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace kit
