// vantorel-check [folder]: lists the problems of a game data folder, one line each.
#include <cstdio>
#include <string>

#include "checker.h"

int main(int argc, char** argv) {
  if (argc > 2 || (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help"))) {
    std::fprintf(stderr, "usage: vantorel-check [data folder]\n");
    return 2;
  }
  const std::string folder = argc == 2 ? argv[1] : ".";
  check::Report report;
  std::string error;
  if (!check::CheckGameData(folder, report, error)) {
    std::fprintf(stderr, "vantorel-check: %s\n", error.c_str());
    return 2;
  }
  for (const check::Problem& p : report.problems()) std::printf("%s\n", check::formatProblem(p).c_str());
  if (report.problems().empty()) {
    std::fprintf(stderr, "vantorel-check: %s: no problems found\n", folder.c_str());
    return 0;
  }
  std::fprintf(stderr, "vantorel-check: %zu problems\n", report.problems().size());
  return 1;
}
