// vantorel-kit <folder>: writes the default game data into the folder; vantorel-kit --moves
// prints the players' move tables; vantorel-kit --icons <folder> writes the desktop icon;
// --template and --select-assets help people making characters (character_kit.h).
#include <cstdio>
#include <string>
#include <utility>

#include "character_kit.h"
#include "kit.h"
#include "move_table.h"
#include "shell/command_line.h"

namespace {

// Runs one kit command per call: a bare folder for the default data, or a single option with its
// values. The loop only records the choice in way, folder and slot, and the writing starts after
// the whole command line has been accepted, so a refused argument leaves no half-made output. The
// chosen maker then reports through its result and error, which become the exit status and the
// message.
const char* const kUsage =
    "usage: vantorel-kit <data folder> | vantorel-kit --moves |\n"
    "       vantorel-kit --installed <data folder> |\n"
    "       vantorel-kit --icons <icon theme folder> |\n"
    "       vantorel-kit --template chars/<name>   (in the data folder) |\n"
    "       vantorel-kit --select-assets <slot 0-7> chars/<name>   (in the data folder) |\n"
    "       vantorel-kit --help | --version\n"
    "  <data folder>       writes the default game data into the folder\n"
    "  --installed FOLDER  writes the data as it is installed\n"
    "  --icons FOLDER      writes the desktop icon into an icon theme folder\n"
    "  --template chars/NAME  writes a working character with a note beside every file\n"
    "  --select-assets SLOT chars/NAME  makes grid slot SLOT's name picture, box and voice\n"
    "                      from the character\n"
    "  --moves             prints the players' move tables (Markdown)\n";

}  // namespace

int main(int argc, char** argv) {
  cli::Arguments args("vantorel-kit", kUsage, argc, argv);
  std::string folder, way, slot;
  while (args.next()) {
    const std::string a = args.current();
    int done = 0;
    // Tested before the one-command rule below, so a standard option still takes effect after a
    // folder or another option.
    if (args.standard(done)) return done;
    if (!way.empty() || !folder.empty()) return args.refuse("give one folder or option");
    if (a == "--moves") {
      way = a;
    } else if (a == "--installed" || a == "--icons" || a == "--template") {
      way = a;
      if (!args.value(folder)) return args.refuseMissing();
    } else if (a == "--select-assets") {
      way = a;
      // The values are taken in the order typed, slot first; the slot stays text here and its
      // range is checked only at the call.
      if (!args.value(slot) || !args.value(folder)) return args.refuseMissing();
    } else if (!a.empty() && a[0] == '-') {
      return args.refuseUnknown();
    } else {
      // An empty argument also lands here and leaves folder empty, so the check after the loop
      // refuses it.
      folder = a;
    }
  }
  // Handled before the folder check because this option takes no folder.
  if (way == "--moves") {
    std::fputs(kit::moveTableMarkdown().c_str(), stdout);
    return 0;
  }
  if (folder.empty()) return args.refuse("give a data folder");
  // Preset for a bad slot: "8" or "12" fails the test below before makeSelectAssets is called, so
  // nothing else would supply a reason. A valid "3" is passed on as the number 3.
  std::string error = "the slot is a grid place, 0 to 7";
  const bool made =
      way == "--installed"       ? kit::makeInstalledData(folder, error)
      : way == "--icons"         ? kit::makeIcons(folder, error)
      : way == "--template"      ? kit::makeTemplate(folder, error)
      : way == "--select-assets" ? slot.size() == 1 && slot[0] >= '0' && slot[0] <= '7' &&
                                       kit::makeSelectAssets(slot[0] - '0', folder, error)
                                 : kit::makeGameData(folder, error);
  if (made) return 0;
  std::fprintf(stderr, "vantorel-kit: %s\n", error.c_str());
  return 1;
}
