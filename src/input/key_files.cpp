// Reading and writing the players' key files.
#include "input/key_files.h"

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "platform/paths.h"
#include "platform/safe_file.h"
#include "shell/error_log.h"
#include "shell/token_reader.h"

namespace {

// Sides whose file could not be written at start-up: they play with the default keys until a
// whole file is there.
bool defaultsInMemory[2] = {false, false};

// A file an interrupted write left: fewer than ten codes and nothing after them. A file with
// other text in it is the player's, damaged or not, and is read as it is.
bool cutShort(const char* path) {
  TokenReader in(path);
  if (!in.isOpen()) return false;
  uint32_t code = 0;
  for (int i = 0; i < kKeyBindings; ++i) {
    const ReadResult r = in.hexNumber(code);
    if (r != ReadResult::Ok) return r == ReadResult::End;
  }
  return false;
}

int sideOf(const char* path) {
  for (int side = 0; side < 2; ++side)
    if (std::strcmp(path, kPlayerKeyFiles[side]) == 0) return side;
  return -1;
}

bool fileThere(const char* path) {
  FILE* f = platform::openFile(path, "r");
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

int readDefaults(int side, int32_t* keys, int count) {
  std::istringstream in(kDefaultKeys[side]);
  int i = 0;
  for (unsigned code = 0; i < count && (in >> std::hex >> code); ++i) keys[i] = int32_t(code);
  return i;
}

}  // namespace

void WriteDefaultKeys() {
  for (int side = 0; side < 2; ++side) {
    const char* path = kPlayerKeyFiles[side];
    defaultsInMemory[side] = false;
    // An existing file is never changed, whatever it holds, unless a write was cut short in it.
    if (fileThere(path)) {
      if (!cutShort(path)) continue;
      LogFileProblem(path, "holds fewer than ten key codes; the default keys are written to it");
    }
    std::string error;
    if (!platform::saveFile(platform::writePath(path), kDefaultKeys[side], error)) {
      LogFileProblem(path, "cannot be written");
      LogFileProblem(path, "is missing or cut short: its side plays with the default keys this run");
      defaultsInMemory[side] = true;
    }
  }
}

bool KeyBindingsThere(const char* path) {
  const int side = sideOf(path);
  return (side >= 0 && defaultsInMemory[side]) || fileThere(path);
}

int ReadKeyCodes(const char* path, int32_t* keys, int count) {
  const int side = sideOf(path);
  if (side >= 0 && defaultsInMemory[side] && (!fileThere(path) || cutShort(path)))
    return readDefaults(side, keys, count);
  TokenReader in(path);
  if (!in.isOpen()) {
    LogFileProblem(path, "cannot be opened");
    return 0;
  }
  bool reported = false;
  for (int i = 0; i < count; ++i) {
    uint32_t code = 0;
    if (in.hexNumber(code) != ReadResult::Ok) return i;
    if (code > 0xFF) {
      // The code would index past the 256-byte key snapshot: that binding gets no key, and the
      // bindings after it are still read.
      if (!reported) LogFileProblem(path, "has a key code above FF; that binding has no key");
      reported = true;
      code = 0;
    }
    keys[i] = int32_t(code);
  }
  return count;
}
