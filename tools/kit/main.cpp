// vantorel-kit <folder>: writes the default game data into the folder; vantorel-kit --moves
// prints the players' move tables; vantorel-kit --icons <folder> writes the desktop icon;
// --template and --select-assets help people making characters (character_kit.h).
#include <cstdio>
#include <string>

#include "character_kit.h"
#include "kit.h"
#include "move_table.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--moves") {
    std::fputs(kit::moveTableMarkdown().c_str(), stdout);
    return 0;
  }
  if (argc == 3 && std::string(argv[1]) == "--installed") {
    std::string error;
    if (kit::makeInstalledData(argv[2], error)) return 0;
    std::fprintf(stderr, "vantorel-kit: %s\n", error.c_str());
    return 1;
  }
  if (argc == 3 && std::string(argv[1]) == "--icons") {
    std::string error;
    if (kit::makeIcons(argv[2], error)) return 0;
    std::fprintf(stderr, "vantorel-kit: %s\n", error.c_str());
    return 1;
  }
  if (argc == 3 && std::string(argv[1]) == "--template") {
    std::string error;
    if (kit::makeTemplate(argv[2], error)) return 0;
    std::fprintf(stderr, "vantorel-kit: %s\n", error.c_str());
    return 1;
  }
  if (argc == 4 && std::string(argv[1]) == "--select-assets") {
    const std::string slot = argv[2];
    std::string error = "the slot is a grid place, 0 to 7";
    if (slot.size() == 1 && kit::makeSelectAssets(slot[0] - '0', argv[3], error)) return 0;
    std::fprintf(stderr, "vantorel-kit: %s\n", error.c_str());
    return 1;
  }
  if (argc != 2 || argv[1][0] == '-') {
    std::fprintf(stderr,
                 "usage: vantorel-kit <data folder> | vantorel-kit --moves |\n"
                 "       vantorel-kit --installed <data folder> |\n"
                 "       vantorel-kit --icons <icon theme folder> |\n"
                 "       vantorel-kit --template chars/<name>   (in the data folder) |\n"
                 "       vantorel-kit --select-assets <slot 0-7> chars/<name>   (in the data folder)\n");
    return 2;
  }
  std::string error;
  if (!kit::makeGameData(argv[1], error)) {
    std::fprintf(stderr, "vantorel-kit: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
