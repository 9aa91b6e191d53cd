// The key script reader.
#include "key_script.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "input/key_names.h"

namespace sim {

namespace {

// A whole unsigned number, decimal or 0x hexadecimal.
bool number(const std::string& word, uint32_t max, uint32_t& out) {
  // strtoull accepts a sign and wraps negatives, so "-18446744073709551615" would read as 1. An
  // empty word comes from a lone @ in the script.
  if (word.empty() || word[0] == '-' || word[0] == '+') return false;
  // strtoull sets errno on overflow but does not clear it on success, so an old error would refuse
  // a good number.
  errno = 0;
  char* end = nullptr;
  // Base 0 also reads a leading zero as octal: 010 is 8, and 08 fails because reading stops at the
  // 8.
  unsigned long long v = std::strtoull(word.c_str(), &end, 0);
  if (errno != 0 || *end != '\0' || v > max) return false;
  out = uint32_t(v);
  return true;
}

// Hexadecimal codes must be 1 to 0xFF; other words, even a bare decimal, are looked up as names.
bool keyCode(const std::string& word, uint8_t& code) {
  uint32_t v = 0;
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
    if (!number(word, 0xFF, v) || v == 0) return false;
    code = uint8_t(v);
    return true;
  }
  int32_t named = KeyCodeFromName(word);
  if (named < 0) return false;
  code = uint8_t(named);
  return true;
}

}  // namespace

// Appends to events in script order, without clearing or sorting. The first bad line ends the
// reading, and events from the lines before it stay in the vector.
bool ParseKeyScript(const std::string& text, std::vector<ScriptEvent>& events, std::string& error) {
  std::istringstream in(text);
  std::string line;
  int lineNumber = 0;
  auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(lineNumber) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNumber;
    // Cut before the words are split, so # ends the line even inside a word.
    if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;

    ScriptEvent e;
    e.line = lineNumber;
    std::string when = w[0];
    if (when[0] == '@') {
      e.byFrame = true;
      when.erase(0, 1);
    }
    if (!number(when, 0x7FFFFFFF, e.when)) return fail("\"" + w[0] + "\" is not a frame or a time");
    if (w.size() < 2) return fail("a key or joystick is missing");
    if (w[1] == "JOY1" || w[1] == "JOY2") {
      if (!e.byFrame) return fail("joystick events are given by frame (@FRAME)");
      if (w.size() != 5) return fail("a joystick event is @FRAME JOY1|JOY2 X Y BUTTONS");
      e.joystick = true;
      e.joystickId = w[1] == "JOY1" ? 0 : 1;
      if (!number(w[2], 0xFFFF, e.reading.x) || !number(w[3], 0xFFFF, e.reading.y))
        return fail("joystick positions run from 0 to 65535");
      if (!number(w[4], 0xFFFFFFFF, e.reading.buttons)) return fail("bad joystick buttons");
    } else {
      if (!keyCode(w[1], e.code)) return fail("\"" + w[1] + "\" is not a key name or 0xNN code");
      if (w.size() != 3 || (w[2] != "down" && w[2] != "up"))
        return fail("a key event ends with down or up");
      e.down = w[2] == "down";
    }
    // Reached only once the whole line has passed its checks, so no half-read event is stored.
    events.push_back(e);
  }
  return true;
}

}  // namespace sim
