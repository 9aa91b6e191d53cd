// vantorel-kit <folder>: writes the default game data into the folder; vantorel-kit --moves
// prints the players' move tables; vantorel-kit --icons <folder> writes the desktop icon;
// --template and --select-assets help people making characters (character_kit.h).
#include <cstdio>
#include <string>
#include <utility>

#include "character_kit.h"
#include "kit.h"
#include "move_table.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--moves") {
    std::fputs(kit::moveTableMarkdown().c_str(), stdout);
    return 0;
  }
  // The makers that take one folder: 0 when made, 1 with the reason on standard error.
  using Maker = bool (*)(const std::string&, std::string&);
  const std::pair<const char*, Maker> makers[] = {{"--installed", kit::makeInstalledData},
                                                  {"--icons", kit::makeIcons},
                                                  {"--template", kit::makeTemplate}};
  auto finish = [](bool made, const std::string& error) {
    if (made) return 0;
    std::fprintf(stderr, "vantorel-kit: %s\n", error.c_str());
    return 1;
  };
  for (const auto& [option, make] : makers) {
    if (argc != 3 || std::string(argv[1]) != option) continue;
    std::string error;
    const bool made = make(argv[2], error);
    return finish(made, error);
  }
  if (argc == 4 && std::string(argv[1]) == "--select-assets") {
    const std::string slot = argv[2];
    std::string error = "the slot is a grid place, 0 to 7";
    const bool made = slot.size() == 1 && kit::makeSelectAssets(slot[0] - '0', argv[3], error);
    return finish(made, error);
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
