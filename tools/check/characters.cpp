// The roster, the identity files, and each character's sheets, animations, attacks, sounds,
// VTL file and forms, read with the game's readers and checked against one another.
#include "characters.h"

#include <cctype>
#include <cstring>
#include <memory>

#include "audio/sound_list.h"
#include "characters_rules.h"
#include "content.h"
#include "content/forms_list.h"
#include "content/image_cache.h"
#include "content/move_names.h"
#include "content/roster.h"
#include "explain.h"
#include "fighter/warrior.h"
#include "platform/paths.h"
#include "screens.h"

namespace check {

namespace {

constexpr const char* kRosterFile = "clist.cfg";
constexpr int32_t kPlayedCharacters = 9;  // eight to pick and the tournament's final opponent
constexpr int32_t kSelectable = 8;

// The whole load the game runs, and the checker's scratch for the VTL reader.
FighterContent fighter;
Warrior warrior;

// Whether two game paths name the same file (folders by either slash, any case).
bool samePath(const std::string& a, const std::string& b) {
  return platform::resolvePath(a.c_str()) == platform::resolvePath(b.c_str());
}

bool undefined(const char* path) {
  return std::strcmp(path, "undefined") == 0;
}

// Reads the files of one form, each with the game's reader; a file that does not read is
// reported and left out of the checks that need it.
void readForm(Context& ctx, FormContent& form, const std::string& namedIn) {
  readSheet(ctx, form.sheet, form.sheetPath, namedIn);
  readAnimations(ctx, form.animations, form.aniPath, namedIn);
  form.attacksRead = false;
  if (!fileExists(form.atkPath)) {
    ctx.files.missing(form.atkPath, namedIn);
  } else {
    {
      Reading reading(ctx.report, form.atkPath);
      form.attacksRead = Get_Atk(form.attacks, form.atkPath.c_str());
    }
    if (!form.attacksRead) ctx.report.add(form.atkPath, "does not read as an attack file");
    // Moves read out of step say nothing more than the lines that placed the mistake.
    if (ctx.report.names(form.atkPath)) form.attacksRead = false;
    // The move names beside it, for training's move list, are optional.
    const std::string namesPath = MoveNamesPath(form.atkPath);
    if (fileExists(namesPath)) {
      Reading names(ctx.report, namesPath);
      MoveNames read;
      ReadMoveNames(form.atkPath, read);
    }
  }
  form.soundsRead = false;
  ClearSoundList(form.sounds);
  if (undefined(form.sfxPath.c_str())) {
    form.soundsRead = true;
  } else if (!fileExists(form.sfxPath)) {
    ctx.files.missing(form.sfxPath, namedIn);
  } else {
    Reading reading(ctx.report, form.sfxPath);
    form.soundsRead = Get_SFX(form.sounds, form.sfxPath.c_str());
    if (!form.soundsRead) ctx.report.add(form.sfxPath, "does not read as a sound list");
  }
  if (form.soundsRead)
    for (int32_t i = 0; i < form.sounds.count; ++i)
      ctx.files.wave(form.sounds.names[i], form.sfxPath);
}

// The identity's keys the game needs, each naming a file.
bool identityComplete(Context& ctx, const std::string& idPath, const IdRecord& id) {
  struct Key {
    const char* key;
    const char* value;
    const char* what;
  } keys[] = {{"!dat", id.dat, "sprite sheet"},
              {"!ani", id.ani, "animation file"},
              {"!atk", id.atk, "attack file"},
              {"!vtl", id.vtl, "VTL file"},
              {"!bmp", id.bmp, "stage picture"}};
  bool complete = true;
  for (const Key& k : keys) {
    if (!undefined(k.value)) continue;
    ctx.report.add(idPath, std::string("gives no ") + k.key + " (" + k.what + ")");
    complete = false;
  }
  return complete;
}

void checkName(Context& ctx, const std::string& idPath, const char* name) {
  if (undefined(name) || name[0] == '\0') {
    ctx.report.add(idPath, "gives no !name");
    return;
  }
  for (const char* c = name; *c; ++c) {
    if (std::isalpha(static_cast<unsigned char>(*c))) continue;
    ctx.report.add(
        idPath, std::string("name \"") + name + "\" has characters the fonts have no letter for");
    return;
  }
}

// The forms list of a character with forms: the files of forms 1 and up.
int32_t readFormsList(Context& ctx, const std::string& vtlPath, const char* formsPath,
                      FormsList& list) {
  if (!fileExists(formsPath)) {
    ctx.files.missing(formsPath, vtlPath);
    return 0;
  }
  FormsListRead read;
  {
    Reading reading(ctx.report, formsPath);
    read = ReadFormsList(formsPath, kMaxFormsListed, list);
  }
  if (read != FormsListRead::Read) return 0;
  if (list.count <= 0) {
    ctx.report.add(formsPath, "lists no form above the base form");
    return 0;
  }
  return list.count;
}

// The load the game runs, on a character whose files all checked clean: anything it still logs
// is a problem of the identity file.
void loadAsTheGameDoes(Context& ctx, const std::string& idPath, int32_t formCount) {
  Reading reading(ctx.report, idPath);
  if (fighter.get_data(idPath.c_str())) {
    fighter.get_images();
    warrior.Bind(fighter, nullptr);
    for (int32_t f = 1; f <= formCount; ++f) {
      warrior.form = f;
      warrior.Load_Form();
    }
  } else {
    ctx.report.add(idPath, "does not load as the game loads a fighter");
  }
  fighter.free_images();
  warrior.form = 0;
  ClearImageCache();
}

void checkCharacter(Context& ctx, const std::string& idPath, int32_t number, Fighters& fighters) {
  const size_t before = ctx.report.count();
  static IdRecord id;
  id = {};
  {
    Reading reading(ctx.report, idPath);
    if (!Get_Id(id, idPath.c_str())) {
      ctx.report.add(idPath, "does not read as an identity file");
      return;
    }
  }
  checkName(ctx, idPath, id.name);
  Where raceAt;
  findRead(idPath, "", 0, "!race", raceAt);
  if (id.race != 0 && id.race != 1)
    ctx.report.add(idPath,
                   "!race " + std::to_string(id.race) +
                       " is no race: the game knows 0 and 1 and plays any other as race 0",
                   raceAt);
  if (!identityComplete(ctx, idPath, id)) return;

  if (number < kSelectable) {
    if (id.port[0] == '\0' || undefined(id.port)) {
      ctx.report.add(idPath, "gives no !port (portrait)");
    } else {
      ctx.files.picture(id.port, idPath,
                        {0, 0, 800, 600, "the 800 by 600 character select screen"});
    }
  }
  ctx.files.picture(id.bmp, idPath, {320, 200, 0, 0, "the 320 by 200 battle view"});
  if (!undefined(id.bgm)) ctx.files.midi(id.bgm, idPath);

  // The VTL file: forms, flight and the Meteo rule.
  int32_t formCount = 0;
  static FormsList list;
  if (!fileExists(id.vtl)) {
    ctx.files.missing(id.vtl, idPath);
  } else {
    Reading reading(ctx.report, id.vtl);
    if (!Get_VTL(fighter, id.vtl)) {
      ctx.report.add(id.vtl, "does not read as a VTL file");
      fighter.has_forms = 0;
    }
    Where meteoAt;
    if ((fighter.meteo_rule < 1 || fighter.meteo_rule > 5) &&
        findRead(id.vtl, "", 0, "!meteo", meteoAt))
      ctx.report.add(id.vtl,
                     "!meteo " + std::to_string(fighter.meteo_rule) +
                         " is no Meteo rule: the gauge fills by rule 1 to 5",
                     meteoAt);
    if (fighter.has_forms) {
      formCount = readFormsList(ctx, id.vtl, fighter.id.forms, list);
    }
  }

  fighters.push_back(std::make_unique<Character>());
  Character& c = *fighters.back();
  c.idPath = idPath;
  c.formCount = formCount;
  for (int32_t f = 0; f <= formCount; ++f) {
    FormContent& form = c.form(f);
    if (f == 0) {
      form.set(id.dat, id.ani, id.atk, id.sfx);
      readForm(ctx, form, idPath);
    } else {
      const FormFiles& files = list.forms[f];
      form.set(files.sheet, files.animation, files.attacks, files.sounds);
      readForm(ctx, form, fighter.id.forms);
    }
  }
  checkRules(ctx, c);
  c.release();
  if (ctx.report.count() == before) loadAsTheGameDoes(ctx, idPath, formCount);
}

}  // namespace

std::vector<std::string> checkCharacters(Context& ctx, const std::string& only) {
  std::vector<std::string> names;
  if (!fileExists(kRosterFile)) {
    ctx.report.add(kRosterFile, "is missing: the game cannot start without its character list");
    return names;
  }
  {
    // The roster's own lines (its capacity, a list that ends early) are kept; the lines about
    // identity files it could not open or read are not, as each identity file is checked below.
    Collect log;
    ReadRoster();
    const std::string own = std::string(kRosterFile) + " ";
    for (const std::string& line : log.lines)
      if (only.empty() && line.compare(0, own.size(), own) == 0)
        ctx.report.add(kRosterFile, line.substr(own.size()));
  }
  Fighters fighters;
  // Checking one character, the others are read for what it meets in a fight (their sheets
  // show its reaction frames), their own problems set aside.
  Report elsewhere;
  Context others(elsewhere);
  const Character* checked = nullptr;
  if (only.empty() && roster.count < kPlayedCharacters)
    ctx.report.add(kRosterFile,
                   "lists " + std::to_string(roster.count) +
                       " characters; the game needs 9 (8 to pick and the final opponent)");
  for (int32_t i = 0; i < roster.count; ++i) {
    const std::string idPath = roster.entries[i].idPath;
    const bool mine = only.empty() || samePath(idPath, only);
    if (mine) names.push_back(roster.entries[i].name);
    Context& into = mine ? ctx : others;
    if (!fileExists(idPath)) {
      Where at;
      if (findName(kRosterFile, idPath, at)) {
        into.report.add(kRosterFile, "names " + quote(idPath) + ", which is missing", at);
      } else {
        into.files.missing(idPath, kRosterFile);
      }
      continue;
    }
    checkCharacter(into, idPath, i, fighters);
    if (mine && !only.empty() && !fighters.empty() && fighters.back()->idPath == idPath)
      checked = fighters.back().get();
    if (mine && !only.empty()) checkSelectSlot(ctx, i, roster.entries[i].name);
  }
  checkReactionSprites(ctx, fighters, only.empty() ? nullptr : checked);
  return names;
}

}  // namespace check
