// The template character with its commentaries, and a grid slot's select-screen files.
#include "character_kit.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "content/reserved_rows.h"
#include "cselect.h"
#include "fighter_def.h"
#include "fighter_files.h"
#include "parts.h"
#include "platform/gdi.h"
#include "platform/paths.h"
#include "roster.h"
#include "speech.h"

namespace kit {
namespace {

// Splits at any white space, which also drops the CR that a CR LF file leaves at the end of a
// line. Each word has at least one character, so callers may look at its first letter without a
// test; a blank line gives an empty list.
std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

bool isNumber(const std::string& w) {
  if (w.empty()) return false;
  // One leading minus is allowed and must have digits after it: "-12" is a number, "-" and "+5"
  // are not. The size of the value is not tested.
  size_t i = w[0] == '-' ? 1 : 0;
  if (i == w.size()) return false;
  for (; i < w.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(w[i]))) return false;
  return true;
}

// The reserved table is asked first, so its wording wins over the cases below. Rows 200 to 225
// stand for the letters A to Z: row 202 is reaction C. A row found nowhere is described as the
// character's own.
std::string rowName(int row) {
  for (const ReservedRow& r : kReservedRows)
    if (r.row == row) return r.use;
  if (row == 27) return "Fist+Foot stance";
  if (row == 298) return "end of a limited-time form";
  if (row >= 200 && row <= 225)
    return std::string("reaction ") + char('A' + row - 200) +
           ": the opponent plays it when your hit's reaction letter is " + char('A' + row - 200);
  return "a row of your own, started by a move, a branch or a follow-up";
}

std::string named(int row) {
  return std::to_string(row) + " (" + rowName(row) + ")";
}

std::string eventMeaning(char e) {
  switch (e) {
    case 'M': return "M, a plain frame";
    case 'A': return "A, an attack frame: hits when the pictures touch";
    case 'H': return "H, an attack frame whose next entry in the row is the animation to go on with "
                     "when it hits (skipped when it misses)";
    case 'D': return "D, a defending frame: a hit on it does no damage, and is blocked while guarding";
    case 'F': return "F, fires shots";
    case 'R': return "R, a random branch";
    case 'p': return "p, a power-up";
    case 'l': return "l, a form change";
    case '@': return "@, a warp next to the opponent";
    default: return std::string(1, e) + ", which the game treats as a plain frame";
  }
}

std::string orientation(char o) {
  switch (o) {
    case 'N': return "drawn as it is";
    case 'H': return "mirrored left to right";
    case 'V': return "upside down";
    case 'B': return "mirrored and upside down";
    default: return std::string("orientation ") + o + " (N, H, V or B are meant)";
  }
}

std::string vulnerability(char v) {
  if (v == 'x') return "cannot be hit or pushed";
  if (v == 'P') return "cannot be hit, but is pushed";
  return "can be hit";
}

// Case matters: "l" is up-forward but "L" is up-back, and "F" is Travel+forward but "f" plain
// forward. A character with no entry is shown in quotes, so that a typing mistake stands out in
// the commentary.
std::string commandName(char c) {
  static const std::map<char, const char*> names = {
      {'n', "nothing"},        {'f', "forward"},          {'b', "back"},
      {'u', "up"},             {'d', "down"},             {'l', "up-forward"},
      {'L', "up-back"},        {'s', "down-forward"},     {'S', "down-back"},
      {'1', "Fist"},           {'!', "Fist+down"},        {'2', "Foot"},
      {'@', "Foot+down"},      {'t', "Fist+Foot"},        {'P', "Fist+Ki Shot"},
      {'K', "Foot+Ki Shot"},   {'3', "Ki Shot"},          {'4', "Ki Powerup"},
      {'5', "Travel"},         {'U', "Travel+up"},        {'D', "Travel+down"},
      {'F', "Travel+forward"}, {'B', "Travel+back"},      {'6', "Flickstep"},
      {'i', "Flickstep+up"},   {'m', "Flickstep+down"},   {'j', "Flickstep+Left"},
      {'k', "Flickstep+Right"}};
  auto found = names.find(c);
  return found != names.end() ? found->second : std::string("'") + c + "' (no command)";
}

// A command sequence as pressed: the file lists it newest first.
std::string pressed(const std::string& seq) {
  // Walks the sequence from its end, as the last character is the first input. "1fd" becomes
  // "down, then forward, then Fist".
  std::string out;
  for (auto it = seq.rbegin(); it != seq.rend(); ++it)
    out += (out.empty() ? "" : ", then ") + commandName(*it);
  return out;
}

std::string kindMeaning(char k) {
  switch (k) {
    case 'N': return "on the ground";
    case 'J': return "while jumping";
    case 'F': return "while flying";
    case 'A': return "anywhere";
    case 'C': return "on the ground, charged by holding Ki Shot";
    case 'L': return "raises the form";
    case 'S': return "raises the form for a while";
    default: return std::string("kind ") + k + " (not one the game knows)";
  }
}

std::string list(const std::vector<std::string>& items) {
  std::string out;
  // The last of several items is joined with "and", the others with commas: 3, 4 and 5 give "3, 4
  // and 5", two items give "3 and 4", and a single one stands by itself.
  for (size_t i = 0; i < items.size(); ++i)
    out += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
  return out;
}

// A frame is its number, a sprite, two movement words, a block of letters, then numbers. The event
// letter comes first in the block and decides how the block is divided and what the words around
// it mean, so it is worked out before anything is described.
std::string explainAniFrame(const std::vector<std::string>& w) {
  if (w.size() < 6) return "a frame line with fewer words than a frame has";
  const std::string& letters = w[4];
  const char event = letters[0];
  const bool attack = event == 'A' || event == 'H';
  // A missing class letter counts as x, so that a block of one letter reaches the length test
  // below instead of being read past its end.
  const char hit = attack && letters.size() > 1 ? letters[1] : 'x';
  // Finds where the orientation letter stands. "MNo" has it at 1, straight after the event; "AxNo"
  // at 2, after the class; "AHBNo" at 3, as a hitting frame also carries a reaction letter. The
  // vulnerability letter follows it, hence the two letters asked for next.
  size_t at = attack ? (hit == 'x' ? 2 : 3) : 1;
  if (letters.size() < at + 2) return "a frame whose letter block is too short for its event";
  const char orient = letters[at], vuln = letters[at + 1];
  std::string s = "frame " + w[0] + ": event " + eventMeaning(event) + ". ";
  // These events use the sprite and movement words for something else, such as the two animations
  // a random branch picks from. They need their own wording before the general case, which reads
  // them as a sprite and a movement.
  if (event == 'R')
    s += "Goes on at random with animation " + w[2] + " or " + w[3] + " (sprite " + w[1] +
         " is not drawn by it). ";
  else if (event == 'p')
    s += "Adds " + w[2] + " to life and " + w[3] + " to ki. ";
  else if (event == 'l')
    s += "Changes the form by " + w[1] + " (a form the character lacks is logged and skipped), "
         "then goes on at animation " + w[2] + ", position " + w[3] + ". ";
  else if (event == '@')
    s += "Warps next to the opponent. ";
  else
    s += "Shows sprite " + w[1] + (w[1] == "-1" ? " (none)" : "") + ", moves " + w[2] +
         " pixels forward and " + w[3] + " down each tick. ";
  if (attack) {
    if (hit == 'x') {
      s += "Hit class x: it does not hit (a wind-up: a held guard comes up). ";
    } else {
      // The length test above has made sure that this letter exists when the class is not x.
      // Reaction B gives row 201; anything outside A to Z is shown with row 200.
      const char reaction = letters[2];
      const int row = reaction >= 'A' && reaction <= 'Z' ? 200 + reaction - 'A' : 200;
      s += std::string("Hit class ") + hit + " (H high, L low, any other the middle: where the spark shows); the opponent plays reaction " + reaction + " (your row " + std::to_string(row) + "). ";
    }
  }
  s += "Picture " + orientation(orient) + "; the fighter " + vulnerability(vuln) + ". ";
  // Counts the words after the letter block; at least one is there, since a line has six words or
  // more by now. Damage is told only when there are two, as a single number is the closing word
  // handled below.
  const size_t numbers = w.size() - 5;
  if (attack && hit != 'x' && numbers >= 2) s += "Damage " + w[5] + ". ";
  // The closing word has two meanings: the number of shots for event F, and for other events
  // whether the player may act, where 1 means yes.
  const std::string& last = w.back();
  if (event == 'F')
    s += "Fires " + last + " shot(s): the animations after this frame in its row are the shots' own; orientation V aims them at the opponent.";
  else
    s += last == "1" ? "The player may act during it." : "The player's commands wait (" + last + ").";
  return s;
}

// Follows the file's two lists, each ended by a line holding -1 alone: first the animations, then
// the frames. The flag frames tells which list a line is in, and done marks what comes after the
// second end. The order of the tests matters: a later -1 must be noted as unread, not as another
// end.
std::string explainAni(const std::vector<std::string>& lines) {
  std::string out;
  bool frames = false, done = false;
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::vector<std::string> w = words(lines[n]);
    std::string note;
    if (w.empty()) {
      note = "blank: white space only";
    } else if (done) {
      note = "after the end: not read";
    } else if (w.size() == 1 && w[0] == "-1") {
      note = frames ? "the end of the frames and of the file" : "the end of the animations; the frames follow";
      // Tested before frames is set. The other way round, the first -1 would end the file and the
      // frames would be noted as unread.
      if (frames) done = true;
      frames = true;
    } else if (!frames) {
      if (w.size() < 3 || w.back() != "-1" || !isNumber(w[0])) {
        note = "an animation line is: its number, its frames, the animation after it, -1";
      } else {
        // Takes what lies between the animation's number and the last two words. "7 10 11 12 0 -1"
        // is animation 7 playing frames 10, 11 and 12, then going on with animation 0.
        std::vector<std::string> played(w.begin() + 1, w.end() - 2);
        note = "animation " + named(std::stoi(w[0])) + ": plays frame" +
               (played.size() == 1 ? " " : "s ") + list(played) + ", then animation " +
               named(std::stoi(w[w.size() - 2])) + ".";
      }
    } else {
      note = explainAniFrame(w);
    }
    out += "line " + std::to_string(n + 1) + ": " + lines[n] + "\n    " + note + "\n";
  }
  return out;
}

// Calls note once a line, from the top down. The callers rely on this, because their notes keep a
// section or a running count from one line to the next. The index given to note starts at 0 while
// the printed line number starts at 1.
std::string explainLines(const std::vector<std::string>& lines,
                         const std::function<std::string(size_t, const std::vector<std::string>&)>& note) {
  std::string out;
  for (size_t n = 0; n < lines.size(); ++n)
    out += "line " + std::to_string(n + 1) + ": " + lines[n] + "\n    " + note(n, words(lines[n])) + "\n";
  return out;
}

std::string idNote(const std::vector<std::string>& w) {
  static const std::map<std::string, const char*> keys = {
      {"!name", "the name the fight shows (one word of letters: the battle font has no others)"},
      {"!race", "0, or 1: regains ki by itself and changes form with Fist+Foot (give it forms)"},
      {"!dat", "the sprite sheet: which pictures the fighter is drawn with"},
      {"!ani", "the animation file: the rows and frames of every move"},
      {"!atk", "the attack file: the special moves, big ki attacks and Meteo combos"},
      {"!vtl", "the VTL file: flight, Meteo gauge and forms"},
      {"!sfx", "the sound list (undefined, or no line: no sounds)"},
      {"!bmp", "the stage picture, used when this character is player two's (720 by 440 fills the stage)"},
      {"!bgm", "the battle music, a MIDI file (no line or undefined: none; a file that does not load refuses the fight)"},
      {"!port", "the portrait on character select (pure red 255 0 0 is transparent)"}};
  // The first word picks the meaning and the second, when there is one, is shown after it as the
  // value; further words on the line get no mention.
  if (w.empty()) return "blank";
  if (w[0] == "=end=") return "the end: nothing after it is read";
  auto found = keys.find(w[0]);
  if (found == keys.end()) return "not a key the game knows: skipped";
  return std::string(found->second) + (w.size() > 1 ? ": " + w[1] : "");
}

}  // namespace

// The kind is the file's extension without the dot and chooses the notes. Each branch reads the
// lines in order and some remember what came before, so a line's note can depend on the lines
// above it. An unknown kind gives the heading alone.
std::string explainFile(const std::string& kind, const std::string& fileName,
                        const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  std::string head = fileName +
                     ", line by line. The game's files hold no comments, so the notes are here; "
                     "the game reads words separated by any white space, so a line break is just "
                     "a space to it. Plain ASCII text.\n\n";
  if (kind == "ani") return head + explainAni(lines);
  if (kind == "id") return head + explainLines(lines, [](size_t, const std::vector<std::string>& w) { return idNote(w); });
  if (kind == "dat") {
    // Both are captured by reference and carry over from line to line. Pictures are not numbered
    // in the file, so image counts them from 0, giving the numbers the sprite lines refer to.
    bool sprites = false;
    int image = 0;
    return head + explainLines(lines, [&](size_t n, const std::vector<std::string>& w) -> std::string {
             if (w.empty()) return "blank";
             if (n == 0 && w.size() == 3)
               return "the transparent colour, red " + w[0] + " green " + w[1] + " blue " + w[2] +
                      ": pixels of exactly this colour are not drawn";
             if (w[0] == "=image=") return "the pictures follow, numbered from 0 (BMP files, at most 500)";
             if (w[0] == "=sprite=") {
               sprites = true;
               return "the sprites follow: number, picture, x, y";
             }
             if (!sprites) return "picture " + std::to_string(image++) + ": " + w[0];
             if (w[0] == "-1") return "the end of the file";
             if (w.size() < 4) return "a sprite line is four numbers";
             return "sprite " + w[0] + " shows picture " + w[1] + ", its left edge " + w[2] +
                    " pixels from the fighter's position (negative: behind it), its bottom edge " +
                    w[3] + " pixels above the feet. Its whole rectangle, transparent margins "
                    "included, is the fighter's body and the reach of its hits.";
           });
  }
  if (kind == "atk") {
    // The section named last decides how an entry is read, and the count starts again with each
    // section, so that "big ki attack 1" is the first one in its own list.
    std::string section;
    int entry = 0;
    return head + explainLines(lines, [&](size_t, const std::vector<std::string>& w) -> std::string {
             if (w.empty()) return "blank";
             if (w[0] == "=special=" || w[0] == "=bka=" || w[0] == "=meteo=") {
               section = w[0];
               entry = 0;
               if (section == "=special=")
                 return "special moves follow: commands (newest first), animation, kind";
               if (section == "=bka=")
                 return "big ki attacks follow: commands, animation, kind, ki cost in hundreds "
                        "(kind C: three more animations, of the charge and its release)";
               return "Meteo combos follow: commands, animation, kind (L or S raise the form)";
             }
             // Must come before the entry count: the end line has three words like an entry and
             // differs only by the -1 in second place.
             if (w.size() >= 3 && w[1] == "-1") return "the end of the section (its other words must be there)";
             if (w.size() < 3) return "an entry is commands, animation and kind at least";
             ++entry;
             std::string what = section == "=special=" ? "special " : section == "=bka=" ? "big ki attack " : "Meteo combo ";
             std::string s = what + std::to_string(entry) + ": pressed " + pressed(w[0]) +
                             ", starts animation " + w[1] + ", " + kindMeaning(w[2][0]);
             // The cost is written in hundreds, so two zeros are put after the word as it stands:
             // 5 becomes "500 ki".
             if (section == "=bka=" && w.size() >= 4) s += ", costs " + w[3] + "00 ki";
             // The three charge animations are the fifth to seventh words, so this is added only
             // for a line of kind C that has them.
             if (section == "=bka=" && w[2] == "C" && w.size() >= 7)
               s += "; charge animations " + w[4] + ", " + w[5] + " and " + w[6];
             return s;
           });
  }
  if (kind == "vtl")
    return head + explainLines(lines, [](size_t, const std::vector<std::string>& w) -> std::string {
             if (w.empty()) return "blank";
             if (w[0] == "!meteo") return "how the Meteo gauge fills: rule " + (w.size() > 1 ? w[1] : "?") + " (1 to 5)";
             if (w[0] == "!alwaysfly") return "flies whenever it is off the floor";
             if (w[0] == "!forms") return "the forms list, naming each higher form's files";
             if (w[0] == "=end=") return "the end";
             return "not a key the game knows: skipped";
           });
  if (kind == "sfx") {
    bool cues = false;
    int sound = 0;
    return head + explainLines(lines, [&](size_t, const std::vector<std::string>& w) -> std::string {
             if (w.empty()) return "blank";
             // Here this word divides the file instead of closing it: the sounds before it are
             // numbered from 0 and the cues after it refer to those numbers. The cues end at a -1
             // alone.
             if (w[0] == "=end=") {
               cues = true;
               return "the cues follow: animation, position in it (the first is 0), sound numbers, -1";
             }
             if (!cues) return "sound " + std::to_string(sound++) + ": " + w[0] + " (a PCM wave)";
             if (w.size() == 1 && w[0] == "-1") return "the end of the cues and of the file";
             if (w.size() < 4) return "a cue is animation, position, one to five sounds, -1";
             // Leaves out the animation, the position and the closing -1. "12 0 3 4 -1" plays
             // sound 3 or 4 when animation 12 shows its first position.
             std::vector<std::string> sounds(w.begin() + 2, w.end() - 1);
             return "when animation " + named(std::stoi(w[0])) + " shows its position " + w[1] +
                    ", play sound " + list(sounds) + (sounds.size() > 1 ? " (one at random)" : "");
           });
  }
  if (kind == "names")
    return head + explainLines(lines, [](size_t, const std::vector<std::string>& w) -> std::string {
             if (w.empty()) return "blank: skipped";
             if (w[0][0] == '#') return "a comment line: this file alone allows them";
             if (w.size() < 3) return "a name line is: list, place, name";
             return "training's move list calls " + w[0] + " " + w[1] + " of the attack file by this name";
           });
  if (kind == "frm")
    return head + explainLines(lines, [](size_t n, const std::vector<std::string>& w) -> std::string {
             if (w.empty()) return "blank";
             if (n == 0) return "the number of forms above the base form (at most 2)";
             // The first line is the count, so the index, which starts at 0, is already the form's
             // number: the second line of the file is form 1.
             return "form " + std::to_string(n) + ": sprite sheet, animation file, attack file, sound list. "
                    "Each file here replaces the base form's whole file: an animation file must define "
                    "every row the fighter plays in that form";
           });
  return head;
}

// Writes the character first and then reads its files back to explain them, so the commentaries
// describe what is really on disk. The folder's last part gives the name and the files go into the
// folder itself. On failure the result is false and error says why.
bool makeTemplate(const std::string& folder, std::string& error) {
  std::string dir = folder;
  std::replace(dir.begin(), dir.end(), '\\', '/');
  while (!dir.empty() && dir.back() == '/') dir.pop_back();
  // Without a slash the search gives npos, and adding 1 wraps it to 0, so a bare "nova" is taken
  // whole.
  const std::string name = folderName(dir.substr(dir.find_last_of('/') + 1));
  if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); })) {
    error = "the folder's last part names the character: letters only, as in chars/nova";
    return false;
  }
  // A one-form fighter of the kit's, under the new name, with a stage of its own.
  FighterDef def = fighterDefs()[1];
  // Just the first letter is raised, so "nova" becomes "Nova" for display while the file names
  // keep the form in name.
  def.look.name = std::string(1, char(std::toupper(static_cast<unsigned char>(name[0])))) + name.substr(1);
  Output out(".");
  writeFighter(out, def, {dir, name, dir + "/stage.bmp", ""});
  makeStage(out, dir + "/stage.bmp", def.look.stageTheme);
  for (const char* kind : {"id", "dat", "ani", "atk", "vtl", "sfx", "names"}) {
    const std::string file = dir + "/" + name + "." + kind;
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened gets no commentary and is no failure by itself; a failed write
    // shows in the result taken from out at the end.
    if (!in) continue;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The commentary stands beside its file with .txt added, as in "nova.ani.txt". The game's own
    // file is left as written, since it has no room for notes.
    out.text(file + ".txt", explainFile(kind, name + "." + kind, text));
  }
  error = out.error();
  return out.ok();
}

namespace {

// The identity file of a character folder: FOLDER/NAME.id, else the folder's only .id file.
std::string findIdentity(const std::string& folder) {
  namespace fs = std::filesystem;
  const std::string base = folder.substr(folder.find_last_of('/') + 1);
  // With the error code, opening a folder that does not exist gives an empty listing instead of an
  // exception, and the caller sees an empty path.
  std::error_code ec;
  std::string found;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    std::string ext = e.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](char c) { return char(std::tolower(static_cast<unsigned char>(c))); });
    if (ext != ".id") continue;
    std::string stem = e.path().stem().string();
    // Both names go through folderName, so they are compared in the same normalised form. A match
    // ends the search at once.
    if (folderName(stem) == folderName(base)) return e.path().string();
    // Keeps the first .id file met as a fallback. Directory order is not specified, so with
    // several files and no match the choice may vary.
    found = found.empty() ? e.path().string() : found;
  }
  return found;
}

std::map<std::string, std::string> readIdentity(const std::string& path) {
  std::ifstream in(path);
  std::map<std::string, std::string> keys;
  // Reads words, not lines, as the game does. A word starting with "!" takes the next word as its
  // value; others are passed over one at a time. A key given twice keeps its later value, and
  // reading stops at "=end=".
  for (std::string key; in >> key && key != "=end=";) {
    std::string value;
    if (key[0] == '!' && in >> value) keys[key] = value;
  }
  return keys;
}

Image toImage(const platform::Bitmap& b) {
  Image img(b.width, b.height, kBlack);
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) {
      const uint32_t p = b.at(x, y);
      // The two picture types order their bytes differently. A Bitmap pixel has red in its lowest
      // byte, so 0x0000FF is pure red and must go to rgb as (255, 0, 0); copying the value
      // unchanged would swap red and blue.
      img.set(x, y, rgb(int(p & 0xFF), int(p >> 8 & 0xFF), int(p >> 16 & 0xFF)));
    }
  return img;
}

}  // namespace

// Makes a grid place's name picture, voice and box from a character's files. The inputs are looked
// up and tested first and nothing is written before they are accepted, so a refusal leaves the
// select screen's files as they were.
bool makeSelectAssets(int slot, const std::string& folder, std::string& error) {
  if (slot < 0 || slot > 7) {
    error = "the slot is a grid place, 0 to 7";
    return false;
  }
  std::string dir = folder;
  std::replace(dir.begin(), dir.end(), '\\', '/');
  while (!dir.empty() && dir.back() == '/') dir.pop_back();
  const std::string idPath = findIdentity(dir);
  if (idPath.empty()) {
    error = dir + " holds no identity file (.id)";
    return false;
  }
  std::map<std::string, std::string> id = readIdentity(idPath);
  // Looking a key up with brackets adds an empty value when it is absent, so a missing key and an
  // empty one are refused alike.
  if (id["!name"].empty() || id["!dat"].empty()) {
    error = idPath + " gives no !name or no !dat";
    return false;
  }
  // The sheet's transparent colour and its first picture.
  std::ifstream sheet(platform::resolvePath(id["!dat"].c_str()));
  int key[3] = {-1, -1, -1};
  std::string marker, first;
  // The extractions are tested together, so a file that stops early is refused too. Finding
  // "=sprite=" where a picture name belongs means that the picture list is empty.
  if (!(sheet >> key[0] >> key[1] >> key[2] >> marker >> first) || marker != "=image=" || first == "=sprite=") {
    error = id["!dat"] + " does not start with a colour, =image= and a picture";
    return false;
  }
  std::unique_ptr<platform::Bitmap> picture = platform::loadBitmapFile(first.c_str());
  if (!picture) {
    error = first + " is not a picture the game reads";
    return false;
  }
  std::unique_ptr<platform::Bitmap> panel = platform::loadBitmapFile("cselect\\boxes.bmp");
  // The new box is drawn into the panel that is already there, so the panel must have the size the
  // kit's drawing is laid out for.
  if (!panel || panel->width != kBoxPanelWidth || panel->height != kBoxPanelHeight) {
    error = "cselect/boxes.bmp is missing or not the kit's box panel (" + std::to_string(kBoxPanelWidth) + " by " + std::to_string(kBoxPanelHeight) + ")";
    return false;
  }

  // The head and shoulders of the picture, doubled when it is small, on the box's colour: the
  // mean of the picture's drawn pixels.
  const uint32_t transparent = rgb(key[0] & 0xFF, key[1] & 0xFF, key[2] & 0xFF);
  Image figure = toImage(*picture);
  // Doubles hold the totals of a large picture without overflowing.
  double sum[3] = {0, 0, 0};
  int drawn = 0;
  for (uint32_t& p : figure.px) {
    // Magenta marks the see-through pixels in the steps that follow, so the sheet's own
    // transparent colour is turned into it and left out of the mean.
    if (p == transparent) {
      p = kMagenta;
      continue;
    }
    // A pixel drawn in magenta itself would vanish with the background, so it is moved to a
    // neighbouring shade that looks the same.
    if (p == kMagenta) p = rgb(254, 0, 254);
    sum[0] += p >> 16 & 0xFF;
    sum[1] += p >> 8 & 0xFF;
    sum[2] += p & 0xFF;
    ++drawn;
  }
  // A picture with no drawn pixel has no mean; the grey stands in and avoids a division by zero.
  const uint32_t colour = drawn == 0 ? rgb(120, 120, 120)
                                     : rgb(int(sum[0] / drawn), int(sum[1] / drawn), int(sum[2] / drawn));
  // A figure no wider than half the icon is doubled. The bust is then cut at half the icon's size
  // and enlarged afterwards, so the doubled picture still fills the icon exactly.
  const int factor = figure.width <= kIconWidth / 2 ? 2 : 1;
  Image bust(kIconWidth / factor, kIconHeight / factor, kMagenta);
  // Centred across and one pixel from the top. For a figure wider than the bust the offset is
  // negative, so its middle is what shows.
  bust.blitKeyed(figure, (bust.width - figure.width) / 2, 1, kMagenta);
  Image icon(kIconWidth, kIconHeight, kMagenta);
  // Dividing by the factor repeats pixels: at 2, columns 0 and 1 both take column 0 of the bust,
  // and 2 and 3 take column 1. At 1 it is a plain copy.
  for (int y = 0; y < kIconHeight; ++y)
    for (int x = 0; x < kIconWidth; ++x) icon.set(x, y, bust.at(x / factor, y / factor));

  // Starts from the panel on disk, not a blank one, so what drawSelectBox leaves alone is carried
  // over into the new file.
  Image boxes = toImage(*panel);
  const std::string name = id["!name"];
  drawSelectBox(boxes, slot, {name, kSlotLetters[slot], icon, colour});
  Output out(".");
  const std::string letter(1, kSlotLetters[slot]);
  out.bmp("cselect/boxes.bmp", boxes);
  out.bmp("cselect/" + letter + "name.bmp", selectNamePicture(name));
  const NameCall call = nameCall(name, slot);
  // The fallback voice is not a failure: the reason goes to stderr, the samples are still written,
  // and the result depends on the output alone.
  if (!call.synthesized)
    std::fprintf(stderr, "vantorel-kit: the name call uses the formant voice (%s)\n", call.error.c_str());
  out.bytes("cselect/" + letter + "select.wav", encodeWave(call.samples));
  error = out.error();
  return out.ok();
}

}  // namespace kit
