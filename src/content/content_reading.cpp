// Reading helpers shared by the content readers.
#include "content/content_reading.h"

#include <cstring>
#include <string>

#include "shell/error_log.h"

namespace {

// Logs the failure for the three read helpers below, so their callers just pass the false on
// without logging again.
bool checked(ReadResult r, const char* path) {
  if (r == ReadResult::Ok) return true;
  LogFileProblem(path, describeReadResult(r));
  return false;
}

}  // namespace

bool readFileNumber(TokenReader& in, const char* path, int32_t& value) {
  return checked(in.integer(value), path);
}

bool readFileLetter(TokenReader& in, const char* path, char& letter) {
  return checked(in.character(letter), path);
}

bool readFileLetterAfterBlanks(TokenReader& in, const char* path, char& letter) {
  return checked(in.characterAfterBlanks(letter), path);
}

bool failNamed(const char* path, const char* what, int32_t number) {
  std::string problem = std::string("names ") + what + " " + std::to_string(number);
  LogFileProblem(path, problem.c_str());
  return false;
}

void copyFieldText(char* dst, const char* src, size_t cap) {
  // Stopping at cap - 1 leaves at least one byte to zero, so dst always ends in a terminator; cap
  // must not be 0, or the subtraction wraps. With cap 12, a 4-character src copies 4 bytes and
  // zeroes 8.
  size_t n = strnlen(src, cap - 1);
  std::memcpy(dst, src, n);
  std::memset(dst + n, 0, cap - n);
}
