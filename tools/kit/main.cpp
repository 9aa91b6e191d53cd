// vantorel-kit <folder>: writes the default game data into the folder.
#include <cstdio>
#include <string>

#include "kit.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vantorel-kit <data folder>\n");
    return 2;
  }
  std::string error;
  if (!kit::makeGameData(argv[1], error)) {
    std::fprintf(stderr, "vantorel-kit: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
