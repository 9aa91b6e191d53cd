// vantorel --host / --join: an online match from the command line: the waiting screen, then
// rounds of character select (each player picks their own side) and battles run with rollback,
// until a player leaves or the connection ends.
#pragma once

#include <cstdint>
#include <string>

struct OnlineOptions {
  bool host = false;
  uint16_t port = 0;
  std::string address;  // join
  std::string key;
  int32_t delay = 2;
};

// Runs the whole program for the match; the process's exit status.
int RunOnline(const OnlineOptions& options);
