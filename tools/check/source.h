// The text files the game's readers went through during a check: their bytes and every read
// taken from them, so that a problem can name its line and column and quote what stood there.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "report.h"
#include "shell/token_reader.h"

namespace check {

// One read a reader took, as its watcher saw it.
struct Read {
  ReadKind kind = ReadKind::Token;
  ReadResult result = ReadResult::Ok;
  long start = 0;
  long end = 0;
  std::string what;    // what the reader took it for ("the damage"), or empty
  std::string record;  // the record it belongs to ("frame"), or empty
  int32_t number = 0;  // the record's number
};

// A file's bytes, with positions counted as an editor counts them.
class SourceText {
 public:
  void load(const std::string& gamePath);
  const std::string& bytes() const { return bytes_; }
  // The bytes from from up to to, cut to the file.
  std::string slice(long from, long to) const;
  // The byte at offset, or 0 past the end (a file too large to hold is read as empty).
  char byteAt(long offset) const {
    return offset >= 0 && size_t(offset) < bytes_.size() ? bytes_[size_t(offset)] : '\0';
  }
  // Lines from 1, a line ending at LF (CR LF ends one line too); columns from 1, one a
  // character (UTF-8 continuation bytes add none), a byte-order mark taking none.
  Where at(long offset) const;
  // The run of non-blank bytes from offset, cut to 40 characters for quoting.
  std::string tokenAt(long offset) const;
  bool startsWithByteOrderMark() const;
  bool isUtf16() const;
  // Whether only blanks stand between the line's start and offset.
  bool firstOnLine(long offset) const;
  // The offset of the first non-blank byte at or after offset, or the size when none.
  long nextText(long offset) const;

 private:
  std::string bytes_;
};

// Everything the readers took from one file, the last pass only.
struct TextFile {
  SourceText text;
  std::vector<Read> reads;
  bool loaded = false;
  // Where the first read of a token equal to token (for a name another file gives) began.
  bool findToken(const std::string& token, Where& at) const;
  // The reads of the record the read at index belongs to, first to last up to index.
  size_t recordStart(size_t index) const;
};

// The files read during a check, by the path their reader was given. While a Watch lives,
// every read lands here.
class Texts {
 public:
  TextFile& file(const std::string& path);
  const TextFile* find(const std::string& path) const;

 private:
  std::map<std::string, TextFile> files_;
};

class Watch {
 public:
  explicit Watch(Texts& texts);
  ~Watch();
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;

 private:
  static void take(const ReadEvent& event, void* self);
  Texts& texts_;
};

// The texts of the Watch alive now, or null.
Texts* watchedTexts();

// "\"text\"" with bytes outside printable ASCII written as \xNN.
std::string quote(const std::string& text);

}  // namespace check
