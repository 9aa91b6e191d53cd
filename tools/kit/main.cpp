// vantorel-kit <folder>: writes the default game data into the folder; vantorel-kit --moves
// prints the players' move tables.
#include <cstdio>
#include <string>

#include "kit.h"
#include "move_table.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--moves") {
    std::fputs(kit::moveTableMarkdown().c_str(), stdout);
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: vantorel-kit <data folder> | vantorel-kit --moves\n");
    return 2;
  }
  std::string error;
  if (!kit::makeGameData(argv[1], error)) {
    std::fprintf(stderr, "vantorel-kit: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
