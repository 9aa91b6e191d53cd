// vantorel-check [folder]: lists the problems of a game data folder, one line each.
#include <cstdio>

#include "checker.h"

int main(int argc, char** argv) {
  return check::RunChecker(argc, argv, stdout, stderr);
}
