// The kit's order of work: the shared pictures, fonts, sounds and music, then the fighters.
#include "kit.h"

#include "cselect.h"
#include "fighter_files.h"
#include "input/key_files.h"
#include "parts.h"
#include "roster.h"

namespace kit {

// Runs the makers in turn through one Output, which keeps the first failure. Their own results can
// therefore be ignored: the run carries on after an error and reports it at the end. Each fighter
// is written before the roster and select screen, which need the paths writeFighter returns.
bool makeGameData(const std::string& folder, std::string& error) {
  Output out(folder);
  makeFonts(out);
  makeTitleScreen(out);
  makeFacePictures(out);
  makeEffects(out);
  makeMusic(out);
  std::vector<FighterDef> defs = fighterDefs();
  std::string roster = std::to_string(defs.size()) + "\n";
  std::vector<SelectEntry> grid;
  for (size_t i = 0; i < defs.size(); ++i) {
    const CharacterLook& look = defs[i].look;
    WrittenFighter w = writeFighter(out, defs[i]);
    roster += w.idPath + "\n";
    makeStage(out, "stages/" + folderName(look.name) + ".bmp", look.stageTheme);
    // The grid holds eight, so a ninth fighter is written and listed in clist.cfg without a grid
    // entry.
    if (grid.size() < 8) grid.push_back({look.name, look.fileLetter, w.icon, look.colour});
  }
  out.text("clist.cfg", roster);
  makeSelectScreen(out, grid);
  error = out.error();
  return out.ok();
}

bool makeInstalledData(const std::string& folder, std::string& error) {
  if (!makeGameData(folder, error)) return false;
  Output out(folder);
  for (int side = 0; side < 2; ++side) out.text(kPlayerKeyFiles[side], kDefaultKeys[side]);
  error = out.error();
  return out.ok();
}

}  // namespace kit
