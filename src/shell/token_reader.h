// Reading the game's text files: tokens separated by white space, and decimal integers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

enum class ReadResult { Ok, End, TooLong, NotNumber };

// Why a read failed, for the log line a reader writes ("ended early", ...).
const char* describeReadResult(ReadResult result);

class TokenReader {
 public:
  // Opens a file (Windows-style path) for reading; check isOpen().
  explicit TokenReader(const char* path);
  ~TokenReader();
  TokenReader(const TokenReader&) = delete;
  TokenReader& operator=(const TokenReader&) = delete;

  bool isOpen() const { return file_ != nullptr; }
  // The next run of non-blank characters into buf (capacity cap with the terminator), the rest
  // of buf zeroed. A longer run is consumed whole and gives TooLong with buf holding its start.
  ReadResult token(char* buf, size_t cap);
  // A decimal integer with an optional sign, read as a C scanf of %d does: it stops at the first
  // character that is not a digit and leaves it for the next read. Values beyond 32 bits clamp.
  ReadResult integer(int32_t& out);
  // A hexadecimal number in either case with an optional sign and 0x, read as a C scanf of %X
  // does. Values beyond 32 bits clamp; a minus sign wraps as scanf's does.
  ReadResult hexNumber(uint32_t& out);
  // The next character as it stands, white space included: letters written touching each other.
  ReadResult character(char& out);
  // The first character after any white space, as a C scanf of " %c" reads it.
  ReadResult characterAfterBlanks(char& out);

 private:
  int skipBlanks();
  FILE* file_;
};
