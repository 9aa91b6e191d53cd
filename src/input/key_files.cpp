// Reading and writing the players' key files.
#include "input/key_files.h"

#include <cstdio>

#include "platform/paths.h"
#include "shell/error_log.h"
#include "shell/token_reader.h"

void WriteDefaultKeys() {
  for (int side = 0; side < 2; ++side) {
    const char* path = kPlayerKeyFiles[side];
    if (FILE* existing = platform::openFile(path, "r")) {
      std::fclose(existing);  // an existing file is never changed, whatever it holds
      continue;
    }
    FILE* f = platform::openFile(path, "w");
    if (f == nullptr) {
      LogFileProblem(path, "cannot be written");
      continue;
    }
    std::fputs(kDefaultKeys[side], f);
    std::fclose(f);
  }
}

int ReadKeyCodes(const char* path, int32_t* keys, int count) {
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
