// The move tables for players: each command of a move's sequence in words and as keys.
#include "move_table.h"

#include "fighter_anim.h"
#include "fighter_def.h"

namespace kit {

namespace {

// Builds the players' Markdown text from the fighter definitions. moveTableMarkdown writes a fixed
// table of controls, then a heading, a line of traits and a table of moves for each fighter. The
// helpers above it fill the cells of a move's row: inWords and asKeys look up each character of
// its input in one shared table, while situation and price read its kind, section and cost.
const char* const kKeys[10] = {"E", "X", "S", "D", "1", "2", "3", "4", "5", "6"};
// Indexes into kKeys, so both lists must keep the same order.
enum { kUp, kDown, kLeft, kRight, kFist, kFoot, kKiShot, kPowerUp, kTravel, kFlick };

struct Command {
  char c;
  const char* words;
  std::string keys;  // player one facing right: forward is Right, back is Left
};

std::string k(int binding) { return kKeys[binding]; }
std::string k(int a, int b) { return k(a) + "+" + k(b); }

// Case and shifted digits matter: 's' is down-forward but 'S' is down-back, and '1' is Fist but
// '!' is down+Fist. The table is built on the first call and then shared, so references into it
// stay valid.
const std::vector<Command>& commands() {
  static const std::vector<Command> table = {
      {'f', "forward", k(kRight)},           {'b', "back", k(kLeft)},
      {'u', "up", k(kUp)},                   {'d', "down", k(kDown)},
      {'l', "up-forward", k(kUp, kRight)},   {'L', "up-back", k(kUp, kLeft)},
      {'s', "down-forward", k(kDown, kRight)}, {'S', "down-back", k(kDown, kLeft)},
      {'1', "Fist", k(kFist)},               {'!', "down+Fist", k(kDown, kFist)},
      {'2', "Foot", k(kFoot)},               {'@', "down+Foot", k(kDown, kFoot)},
      {'t', "Fist+Foot", k(kFist, kFoot)},   {'P', "Fist+Ki Shot", k(kFist, kKiShot)},
      {'K', "Foot+Ki Shot", k(kFoot, kKiShot)}, {'3', "Ki Shot", k(kKiShot)},
      {'4', "Ki Power-up", k(kPowerUp)},     {'5', "Travel", k(kTravel)},
  };
  return table;
}

// A character without an entry gives the first one, "forward", with no error, so a new command
// character needs its own entry in commands().
const Command& command(char c) {
  for (const Command& cmd : commands())
    if (cmd.c == c) return cmd;
  return commands().front();
}

std::string inWords(const std::string& pressed) {
  std::string out;
  for (char c : pressed) out += (out.empty() ? "" : ", ") + std::string(command(c).words);
  return out;
}

// Puts a blank at both ends because the caller adds the cell bars without any: "df1" gives " X, D,
// 1 ", where inWords gives "down, forward, Fist".
std::string asKeys(const std::string& pressed) {
  std::string out;
  for (char c : pressed) out += (out.empty() ? " " : ", ") + command(c).keys;
  return out + " ";
}

// Kinds not listed here, among them the 'C', 'L' and 'S' that price looks at, count as ground
// moves.
std::string situation(const MoveEntry& m) {
  switch (m.kind) {
    case 'J': return "in a jump";
    case 'F': return "in flight";
    case 'A': return "anywhere";
    default: return "on the ground";
  }
}

std::string price(const MoveEntry& m) {
  switch (m.section) {
    case MoveEntry::kSpecial:
      // Only a special whose first command is Ki Shot has a price. front() needs at least one
      // command in the input.
      return m.pressed.front() == '3' ? "free with the ki-shot burst, else 20 ki" : "-";
    case MoveEntry::kBigKi: {
      // The figure is 5 below the full hundreds: a cost of 2 prints as "195 ki".
      std::string ki = std::to_string(100 * m.cost - 5) + " ki";
      if (m.kind == 'C')
        return "needs over " + ki + ", then all ki; hold Ki Shot to charge, release for one of three blasts";
      return ki + (m.raisesForm ? "; raises the form" : "");
    }
    case MoveEntry::kMeteo:
      return std::string("full Meteo gauge") +
             (m.kind == 'L' ? "; raises the form, ki turns into life" : m.kind == 'S' ? "; raises the form until hit" : "");
  }
  return "-";
}

const char* meteoRuleText(int rule) {
  switch (rule) {
    case 1: return "Meteo grows when hit";
    case 2: return "Meteo grows on entering the Fist+Foot stance";
    case 3: return "Meteo grows when hitting and when hit";
    case 4: return "Meteo grows when punches and kicks land";
    case 5: return "Meteo grows when guarding ki shots";
    default: return "Meteo does not grow in a fight";
  }
}

}  // namespace

// Hands out the static array itself, ten names with no end marker, so callers must know the count.
const char* const* playerOneKeyNames() { return kKeys; }

std::string moveTableMarkdown() {
  std::string out = "### Every fighter\n\n| Move | Input | Keys (player one, facing right) |\n|---|---|---|\n";
  const char* const basics[][2] = {
      {"Walk, crouch, jump", "forward / back, down, up (up-forward, up-back)"},
      {"High jump (10 ki)", "down, then up"},
      {"Guard", "hold back (down-back for a low guard) while attacked"},
      {"Punch, kick", "Fist, Foot (with down: low)"},
      {"Ki shot (3 ki, three a burst)", "Ki Shot"},
      {"Power up ki", "hold Ki Power-up"},
      {"Fly up, fly down (in flight: directions steer)", "Travel+up, Travel+down"},
      {"Travel (2 ki)", "Travel+forward, Travel+back"},
      {"Take off from a jump (20 ki)", "Travel"},
      {"Fist+Foot stance (drains the opponent's ki)", "Fist+Foot"},
      {"Flickstep (100 ki)", "Flickstep with up, down, left or right"},
  };
  // Matched to basics by position, so a row added there needs its cell here. The keys are written
  // out by hand and do not follow a change to kKeys; each cell brings its own blanks.
  const char* const basicKeys[] = {" D / S, X, E (E+D, E+S) ", " X, E ", " S (X+S) ", " 1, 2 (X+1, X+2) ", " 3 ",
                                   " 4 ", " 5+E, 5+X ", " 5+D, 5+S ", " 5 ", " 1+2 ", " 6+E, 6+X, 6+S, 6+D "};
  for (size_t i = 0; i < sizeof(basics) / sizeof(basics[0]); ++i)
    out += std::string("| ") + basics[i][0] + " | " + basics[i][1] + " |" + basicKeys[i] + "|\n";
  for (const FighterDef& def : fighterDefs()) {
    FighterContent content = buildFighter(def);
    out += "\n### " + def.look.name + "\n\n";
    std::string traits = def.look.race == 1 ? "Changes form: Fist+Foot at 300 ki raises it, Ki Shot+Ki Power-up lowers it; "
                                              "ki comes back on its own"
                                            : "One form";
    if (def.alwaysFly) traits += "; flies whenever off the floor";
    out += traits + "; " + meteoRuleText(def.meteoRule) + ".\n\n";
    out += "| Move | Kind | When | Input | Keys (player one, facing right) | Costs |\n|---|---|---|---|---|---|\n";
    // Indexed by the move's section, so the order must follow the values of that enum.
    const char* kinds[3] = {"special", "big ki attack", "Meteo combo"};
    for (const MoveEntry& m : content.moves)
      out += "| " + m.name + " | " + kinds[m.section] + " | " + situation(m) + " | " + inWords(m.pressed) + " |" +
             asKeys(m.pressed) + "| " + price(m) + " |\n";
  }
  return out;
}

}  // namespace kit
