// Reading, writing and applying the pads' fighting buttons.
#include "input/pad_buttons.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/paths.h"
#include "platform/safe_file.h"
#include "shell/error_log.h"

namespace {

// A pad file is six short lines; anything much longer is not one.
constexpr size_t kPadFileMaxBytes = 4096;
constexpr size_t kLineMax = 120;

PadButtons loadedPads[kPads];
bool padsLoaded = false;

void logLine(const char* path, int line, const char* problem) {
  char text[160];
  std::snprintf(text, sizeof text, "line %d %s; skipped", line, problem);
  LogFileProblem(path, text);
}

int actionNamed(const std::string& name) {
  for (int a = 0; a < kPadActions; ++a)
    if (name == kPadActionNames[a]) return a;
  return -1;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// One line's action name and button; false when it is not two such words.
bool splitLine(const std::string& line, std::string& name, std::string& number) {
  size_t i = 0;
  auto word = [&](std::string& out) {
    while (i < line.size() && isBlank(line[i])) ++i;
    const size_t start = i;
    while (i < line.size() && !isBlank(line[i])) ++i;
    out = line.substr(start, i - start);
    return !out.empty();
  };
  std::string rest;
  return word(name) && word(number) && !word(rest);
}

// A decimal button number in 1..kPadButtonMax; 0 when the text is anything else.
int32_t buttonNumber(const std::string& text) {
  if (text.empty() || text.size() > 3) return 0;
  for (char c : text)
    if (c < '0' || c > '9') return 0;
  const int32_t n = int32_t(std::strtol(text.c_str(), nullptr, 10));
  return n >= 1 && n <= kPadButtonMax ? n : 0;
}

// The file's bytes; false when it is missing (silent) or too long (logged).
bool readText(const char* path, std::string& text) {
  // Read where the set-up screen writes it. It is not fight content: a plain open keeps it out
  // of the files a replay's fingerprint is made from.
  FILE* f = std::fopen(platform::writePath(path).c_str(), "rb");
  if (f == nullptr) return false;
  char chunk[512];
  size_t n;
  bool fits = true;
  while (fits && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    text.append(chunk, n);
    fits = text.size() <= kPadFileMaxBytes;
  }
  std::fclose(f);
  if (!fits) LogFileProblem(path, "is too long to be a pad file; the pad's buttons stay in order");
  return fits;
}

}  // namespace

PadButtons DefaultPadButtons() {
  PadButtons pad;
  for (int a = 0; a < kPadActions; ++a) pad.button[a] = a + 1;
  return pad;
}

PadButtons ReadPadButtons(const char* path) {
  std::string text;
  if (!readText(path, text)) return DefaultPadButtons();
  PadButtons pad = {};
  bool given[kPadActions] = {};
  uint32_t taken = 0;  // bit b - 1: button b plays an action
  size_t start = 0;
  for (int lineNo = 1; start < text.size(); ++lineNo) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, std::min(end - start, kLineMax));
    start = end + 1;
    std::string name, number;
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    if (!splitLine(line, name, number)) {
      logLine(path, lineNo, "is not an action and a button");
      continue;
    }
    const int action = actionNamed(name);
    const int32_t button = buttonNumber(number);
    if (action < 0) {
      logLine(path, lineNo, "names no action");
    } else if (given[action]) {
      logLine(path, lineNo, "gives an action a second time");
    } else if (button == 0) {
      logLine(path, lineNo, "has no button from 1 to 32");
    } else if (taken & (1u << (button - 1))) {
      logLine(path, lineNo, "gives a button that is taken");
    } else {
      pad.button[action] = button;
      given[action] = true;
      taken |= 1u << (button - 1);
    }
  }
  for (int a = 0; a < kPadActions; ++a) {
    if (given[a]) continue;
    const int32_t button = a + 1;
    if (taken & (1u << (button - 1))) {
      const std::string problem = std::string("gives ") + kPadActionNames[a] +
                                  " no button, and its own is taken; it has none";
      LogFileProblem(path, problem.c_str());
      continue;
    }
    pad.button[a] = button;
    taken |= 1u << (button - 1);
  }
  return pad;
}

bool WritePadButtons(const char* path, const PadButtons& pad) {
  std::string text;
  for (int a = 0; a < kPadActions; ++a)
    text += std::string(kPadActionNames[a]) + " " + std::to_string(pad.button[a]) + "\n";
  std::string error;
  if (!platform::saveFile(platform::writePath(path), text, error)) {
    LogFileProblem(path, "cannot be written");
    return false;
  }
  return true;
}

void LoadPadButtons() {
  for (int p = 0; p < kPads; ++p) loadedPads[p] = ReadPadButtons(kPadFiles[p]);
  padsLoaded = true;
}

const PadButtons& PadButtonsOf(int32_t pad) {
  static const PadButtons defaults = DefaultPadButtons();
  if (pad < 1 || pad > kPads) return defaults;
  if (!padsLoaded) LoadPadButtons();
  return loadedPads[pad - 1];
}

uint8_t PadActionFlags(uint32_t pressed, const PadButtons& pad) {
  uint8_t flags = 0;
  for (int a = 0; a < kPadActions; ++a) {
    const int32_t b = pad.button[a];
    if (b >= 1 && b <= kPadButtonMax && ((pressed >> (b - 1)) & 1u) != 0) flags |= uint8_t(1u << a);
  }
  return flags;
}
