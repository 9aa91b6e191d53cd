// Token and integer reading over a buffered file.
#include "shell/token_reader.h"

#include <cctype>
#include <climits>
#include <cstring>

#include "platform/paths.h"

// Reads tokens, numbers and single characters in turn from one file, so callers must ask for
// values in the order the file holds them. Number reads put back the character that stopped them,
// while a token read consumes the blank that ended it. Each read answers with a ReadResult, which
// can be turned into words for a log line. A watcher shared by all readers can receive reads with
// their byte offsets; with none set, no offsets are computed.
const char* describeReadResult(ReadResult result) {
  switch (result) {
    case ReadResult::Ok:
      return "read";
    case ReadResult::End:
      return "ended early";
    case ReadResult::TooLong:
      return "has a name that is too long";
    case ReadResult::NotNumber:
      return "has text where a number belongs";
  }
  return "unreadable";
}

namespace {

ReadWatcher watcher = nullptr;
void* watcherContext = nullptr;

}  // namespace

void SetReadWatcher(ReadWatcher w, void* context) {
  watcher = w;
  watcherContext = context;
}

// The path pointer is kept, not copied, so the string must outlive the reader. A failed open
// leaves file_ null, and reads then give End.
TokenReader::TokenReader(const char* path) : file_(platform::openFile(path, "rb")), path_(path) {}

// getc has already moved past the character: one at offset 7 leaves the position at 8, so this
// gives 7. At the end of the file nothing was consumed, which is why callers add 1 there.
long TokenReader::offsetOfLast() const {
  return watcher != nullptr ? std::ftell(file_) - 1 : 0;
}

ReadResult TokenReader::seen(ReadKind kind, ReadResult result, long start) {
  if (watcher != nullptr) {
    const ReadEvent event{path_, kind,    result,       start, std::ftell(file_),
                          what_, record_, recordNumber_};
    watcher(event, watcherContext);
  }
  // Cleared with or without a watcher, so a name from expect() covers one read; the record stays
  // until record() changes it.
  what_ = nullptr;
  return result;
}

TokenReader::~TokenReader() {
  // fclose must not be given null.
  if (file_ != nullptr) std::fclose(file_);
}

// Gives the first non-blank character, already consumed, or EOF. The file must be open.
int TokenReader::skipBlanks() {
  int c;
  do {
    c = std::getc(file_);
  } while (c != EOF && std::isspace(c));
  return c;
}

ReadResult TokenReader::token(char* buf, size_t cap) {
  if (cap > 0) buf[0] = '\0';
  if (file_ == nullptr) return ReadResult::End;
  int c = skipBlanks();
  if (c == EOF) return seen(ReadKind::Token, ReadResult::End, offsetOfLast() + 1);
  const long start = offsetOfLast();
  size_t n = 0;
  bool tooLong = false;
  while (c != EOF && !std::isspace(c)) {
    // Keeps one byte for the terminator: with cap 4, "abcdef" stores "abc", and the rest is
    // consumed and reported as TooLong.
    if (n + 1 < cap) {
      buf[n++] = char(c);
    } else {
      tooLong = true;
    }
    c = std::getc(file_);
  }
  // The whole buffer is written, so records holding tokens compare equal byte for byte.
  if (cap > 0) std::memset(buf + n, 0, cap - n);
  return seen(ReadKind::Token, tooLong ? ReadResult::TooLong : ReadResult::Ok, start);
}

ReadResult TokenReader::integer(int32_t& out) {
  if (file_ == nullptr) return ReadResult::End;
  int c = skipBlanks();
  if (c == EOF) return seen(ReadKind::Integer, ReadResult::End, offsetOfLast() + 1);
  const long start = offsetOfLast();
  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    int next = std::getc(file_);
    if (next == EOF || !std::isdigit(next)) {
      // The sign stays consumed: after "-x" the next read starts at x. out is left unchanged.
      if (next != EOF) std::ungetc(next, file_);
      return seen(ReadKind::Integer, ReadResult::NotNumber, start);
    }
    c = next;
  }
  if (!std::isdigit(c)) {
    std::ungetc(c, file_);
    return seen(ReadKind::Integer, ReadResult::NotNumber, start);
  }
  int64_t value = 0;
  while (c != EOF && std::isdigit(c)) {
    // Growth stops once the value passes INT32_MAX, so 64 bits cannot overflow, yet the remaining
    // digits are still consumed. "-2147483648" fits exactly after negation.
    if (value <= INT32_MAX) value = value * 10 + (c - '0');
    c = std::getc(file_);
  }
  if (c != EOF) std::ungetc(c, file_);
  if (negative) value = -value;
  out = value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : int32_t(value);
  return seen(ReadKind::Integer, ReadResult::Ok, start);
}

ReadResult TokenReader::hexNumber(uint32_t& out) {
  if (file_ == nullptr) return ReadResult::End;
  int c = skipBlanks();
  if (c == EOF) return ReadResult::End;
  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    c = std::getc(file_);
  }
  if (c == '0') {
    int x = std::getc(file_);
    if (x == 'x' || x == 'X') {
      int next = std::getc(file_);
      if (next != EOF && std::isxdigit(next)) {
        // For "0x1F" parsing goes on from the 1 and gives 31. Without an x, the 0 itself is the
        // first digit.
        c = next;
      } else {
        // "0x" with nothing after it is the number 0 followed by an x.
        if (next != EOF) std::ungetc(next, file_);
        out = 0;
        return ReadResult::Ok;
      }
    } else if (x != EOF) {
      std::ungetc(x, file_);
    }
  }
  if (c == EOF || !std::isxdigit(c)) {
    if (c != EOF) std::ungetc(c, file_);
    return ReadResult::NotNumber;
  }
  uint64_t value = 0;
  while (c != EOF && std::isxdigit(c)) {
    int digit = std::isdigit(c) ? c - '0' : std::tolower(c) - 'a' + 10;
    if (value <= 0xFFFFFFFFu) value = value * 16 + uint64_t(digit);
    c = std::getc(file_);
  }
  if (c != EOF) std::ungetc(c, file_);
  if (value > 0xFFFFFFFFu) value = 0xFFFFFFFFu;
  // The clamp comes before the sign, so "-1" gives 0xFFFFFFFF.
  out = negative ? uint32_t(0u - uint32_t(value)) : uint32_t(value);
  return ReadResult::Ok;
}

ReadResult TokenReader::character(char& out) {
  if (file_ == nullptr) return ReadResult::End;
  // Blanks are not skipped, so a line end may be what comes back.
  int c = std::getc(file_);
  if (c == EOF) return seen(ReadKind::Character, ReadResult::End, offsetOfLast() + 1);
  out = char(c);
  return seen(ReadKind::Character, ReadResult::Ok, offsetOfLast());
}

ReadResult TokenReader::characterAfterBlanks(char& out) {
  if (file_ == nullptr) return ReadResult::End;
  int c = skipBlanks();
  if (c == EOF) return seen(ReadKind::CharacterAfterBlanks, ReadResult::End, offsetOfLast() + 1);
  out = char(c);
  return seen(ReadKind::CharacterAfterBlanks, ReadResult::Ok, offsetOfLast());
}
