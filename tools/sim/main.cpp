// vantorel-sim: runs a battle, a training fight or the whole program headless and unpaced.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/hang_up.h"
#include "shell/command_line.h"
#include "shell/data_folder.h"
#include "sim.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  sim::Options options;
  std::string error;
  if (!sim::ParseArguments(args, options, error)) {
    std::fprintf(stderr, "vantorel-sim: %s\n%s", error.c_str(), sim::Usage());
    return sim::kStatusBadArguments;
  }
  if (options.help) {
    std::fputs(sim::Usage(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("%s\n", cli::VersionLine("vantorel-sim").c_str());
    return 0;
  }
  // Started outside a data folder, it plays the installed data.
  std::error_code ec;
  if (options.data.empty() && !std::filesystem::exists("clist.cfg", ec)) {
    options.data = InstalledDataFolder();
    options.installedData = !options.data.empty();
  }
  // A hang-up closes the run's window, as the game takes it: the battle ends and is recorded.
  platform::takeHangUps();
  sim::Outcome outcome;
  if (!sim::Run(options, outcome, error)) {
    std::fprintf(stderr, "vantorel-sim: %s\n", error.c_str());
    return sim::kStatusBadArguments;
  }
  if (!error.empty()) std::fprintf(stderr, "vantorel-sim: %s\n", error.c_str());
  if (!outcome.summary.empty())
    std::fprintf(stderr, "vantorel-sim: replay %s\n", outcome.summary.c_str());
  // An online match that ended before its battle did says why in the summary too.
  std::string why;
  if (outcome.status == sim::kStatusMatchEnded && !error.empty()) {
    why = ",\"message\":\"";
    for (const char c : error) {
      if (c == '"' || c == '\\') why += '\\';
      if (static_cast<unsigned char>(c) >= 0x20) why += c;
    }
    why += '"';
  }
  std::fprintf(stderr,
               "{\"status\":%d,\"result\":%d,\"frames\":%d,\"stopped\":%s,\"life1\":%d,"
               "\"life2\":%d%s}\n",
               outcome.status, outcome.result, outcome.frames, outcome.stopped ? "true" : "false",
               outcome.life1, outcome.life2, why.c_str());
  return outcome.status;
}
