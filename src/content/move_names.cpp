// Reading a form's move names.
#include "content/move_names.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "content/attacks.h"
#include "platform/paths.h"
#include "shell/error_log.h"

namespace {

// Turns the text of a names file into three lists of move names, each indexed by the move's place.
// ReadMoveNames works out the path from the attack file's, opens it and hands the stream to
// ParseMoveNames, which passes each trimmed line to readLine. That either stores a name in the
// MoveNames being filled or returns the reason it could not; the reason is logged and reading goes
// on, so a bad line costs only itself. MoveName looks names up afterwards.
constexpr int32_t kMaxLines = 1000;
constexpr size_t kMaxLineLength = 200;

struct List {
  const char* word;
  // A pointer to member, so one constant table can pick the vector in whichever MoveNames is being
  // filled.
  std::vector<std::string> MoveNames::*names;
  int32_t most;  // moves the attack file can hold in it
};
constexpr List kLists[] = {
    {"special", &MoveNames::specials, kMaxSpecials - 1},
    {"bigki", &MoveNames::bigKiAttacks, kMaxBigKiAttacks - 1},
    {"meteo", &MoveNames::meteos, kMaxMeteos - 1},
};

std::string trimmed(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// Why a line does not read, or empty when it named a move.
std::string readLine(const std::string& line, MoveNames& names) {
  if (line.size() > kMaxLineLength) return "is longer than 200 characters";
  std::istringstream words(line);
  std::string word;
  words >> word;
  const List* list = nullptr;
  for (const List& l : kLists)
    if (word == l.word) list = &l;
  if (list == nullptr)
    return "starts with \"" + word.substr(0, 20) + "\", not special, bigki or meteo";
  std::string number;
  words >> number;
  // Digits only and two at most, so std::stoi below can neither throw nor see a sign: "07" reads
  // as 7, while "-1" and "100" are refused.
  if (number.empty() || number.size() > 2 ||
      !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return "has no move number";
  const int32_t n = std::stoi(number);
  if (n < 1 || n > list->most)
    return "numbers move " + number + ", outside 1 to " + std::to_string(list->most);
  std::string rest;
  std::getline(words, rest);
  const std::string name = trimmed(rest);
  if (name.empty()) return "gives no name";
  if (int32_t(name.size()) > kMaxMoveNameLength) return "gives a name longer than 32 characters";
  if (!std::all_of(name.begin(), name.end(), [](char c) { return c >= 0x20 && c <= 0x7e; }))
    return "gives a name with a character that is not printable";
  std::vector<std::string>& into = names.*(list->names);
  // The list grows only to the highest number named: "meteo 3 X" on its own gives three places,
  // the first two empty. An empty place means not yet named, so the first name given for a move
  // stays.
  if (int32_t(into.size()) < n) into.resize(size_t(n));
  if (!into[size_t(n - 1)].empty())
    return "names " + std::string(list->word) + " " + number + " again";
  into[size_t(n - 1)] = name;
  return "";
}

}  // namespace

std::string MoveNamesPath(const std::string& attackPath) {
  std::string stem = attackPath;
  if (stem.size() >= 4) {
    std::string end = stem.substr(stem.size() - 4);
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char can hold.
    std::transform(end.begin(), end.end(), end.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (end == ".atk") stem.resize(stem.size() - 4);
  }
  return stem + ".names";
}

MoveNames ParseMoveNames(std::istream& in, const std::string& path) {
  MoveNames names;
  std::string line;
  // Blank lines and '#' lines count too, so n matches the line number an editor shows.
  for (int32_t n = 1; n <= kMaxLines && std::getline(in, line); ++n) {
    const std::string t = trimmed(line);
    if (t.empty() || t[0] == '#') continue;
    const std::string why = readLine(t, names);
    if (why.empty()) continue;
    const std::string problem = "line " + std::to_string(n) + " " + why + "; the line is skipped";
    LogFileProblem(path.c_str(), problem.c_str());
  }
  return names;
}

bool ReadMoveNames(const std::string& attackPath, MoveNames& names) {
  names = MoveNames();
  const std::string path = MoveNamesPath(attackPath);
  // Read past openFile, whose record of the files read makes a fight's content manifest.
  std::ifstream in(platform::readPath(path.c_str()));
  if (!in) return false;
  names = ParseMoveNames(in, path);
  return true;
}

// Gives a reference into list, good only while that list is unchanged; the static empty string
// serves any index outside it.
const std::string& MoveName(const std::vector<std::string>& list, int32_t index) {
  static const std::string kNone;
  return index >= 0 && index < int32_t(list.size()) ? list[size_t(index)] : kNone;
}
