// Reading the game's text files: tokens separated by white space, and decimal integers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

enum class ReadResult { Ok, End, TooLong, NotNumber };

// Why a read failed, for the log line a reader writes ("ended early", ...).
const char* describeReadResult(ReadResult result);

// One read as it happened, for a tool that wants to say where in the file a value stood. The
// reads are the same with or without a watcher.
enum class ReadKind { Token, Integer, Hex, Character, CharacterAfterBlanks };

struct ReadEvent {
  const char* path;
  ReadKind kind;
  ReadResult result;
  long start;  // byte offset of the first character the read looked at past blanks
  long end;    // byte offset where the next read begins
  // What the reader was reading, when it named it (expect() and record()), or null.
  const char* what;
  const char* record;
  int32_t recordNumber;
};

// Called after every read of every TokenReader while set (null: none).
using ReadWatcher = void (*)(const ReadEvent& event, void* context);
void SetReadWatcher(ReadWatcher watcher, void* context);

class TokenReader {
 public:
  // Opens a file (Windows-style path) for reading; check isOpen().
  explicit TokenReader(const char* path);
  ~TokenReader();
  TokenReader(const TokenReader&) = delete;
  TokenReader& operator=(const TokenReader&) = delete;

  bool isOpen() const { return file_ != nullptr; }
  // Names the value the next read takes ("the damage") for a read watcher; reading is the same.
  void expect(const char* what) { what_ = what; }
  // Names the record the following reads belong to ("frame", 30) for a read watcher.
  void record(const char* kind, int32_t number) {
    record_ = kind;
    recordNumber_ = number;
  }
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
  // Tells a watcher, if any, about the read that began at start; gives result back.
  ReadResult seen(ReadKind kind, ReadResult result, long start);
  long offsetOfLast() const;
  FILE* file_;
  const char* path_;
  const char* what_ = nullptr;
  const char* record_ = nullptr;
  int32_t recordNumber_ = 0;
};
