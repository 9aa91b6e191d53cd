// Positions in the text files the readers went through.
#include "source.h"

#include <cctype>
#include <cstdio>

#include "platform/paths.h"

namespace check {

namespace {

// 16 MiB, the most that load asks readFile to take into memory.
constexpr size_t kMaxTextBytes = size_t(16) << 20;
// There is one slot for the whole program. The Watch destructor empties it rather than putting an
// earlier value back, so Watches must not overlap.
Texts* current = nullptr;

bool blank(char c) {
  // The cast is needed because isspace is undefined for negative values, which bytes above 0x7F
  // are where char is signed.
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

void SourceText::load(const std::string& gamePath) {
  std::vector<uint8_t> raw;
  // Clearing first means a failed load leaves an empty text, not the bytes of an earlier one.
  bytes_.clear();
  if (platform::readFile(gamePath.c_str(), raw, kMaxTextBytes))
    bytes_.assign(raw.begin(), raw.end());
}

bool SourceText::startsWithByteOrderMark() const {
  return bytes_.compare(0, 3, "\xEF\xBB\xBF") == 0;
}

bool SourceText::isUtf16() const {
  return bytes_.compare(0, 2, "\xFF\xFE") == 0 || bytes_.compare(0, 2, "\xFE\xFF") == 0;
}

Where SourceText::at(long offset) const {
  const size_t end = std::min(bytes_.size(), size_t(offset < 0 ? 0 : offset));
  Where w{1, 1};
  size_t i = startsWithByteOrderMark() ? 3 : 0;
  for (; i < end; ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes_[i]);
    if (c == '\n') {
      ++w.line;
      w.column = 1;
    } else if (c == '\r' && i + 1 < bytes_.size() && bytes_[i + 1] == '\n') {
      // the LF after it ends the line
    } else if ((c & 0xC0) != 0x80) {
      ++w.column;
    }
  }
  return w;
}

std::string SourceText::tokenAt(long offset) const {
  std::string t;
  for (size_t i = size_t(offset < 0 ? 0 : offset); i < bytes_.size() && !blank(bytes_[i]); ++i) {
    // Tested before adding, so a run of exactly 40 bytes comes back whole and the dots appear only
    // when a forty-first follows.
    if (t.size() == 40) return t + "...";
    t += bytes_[i];
  }
  return t;
}

bool SourceText::firstOnLine(long offset) const {
  for (long i = std::min<long>(offset, long(bytes_.size())) - 1; i >= 0; --i) {
    if (bytes_[size_t(i)] == '\n') return true;
    if (!blank(bytes_[size_t(i)])) return false;
  }
  return true;
}

long SourceText::nextText(long offset) const {
  size_t i = size_t(offset < 0 ? 0 : offset);
  while (i < bytes_.size() && blank(bytes_[i])) ++i;
  return long(i);
}

bool TextFile::findToken(const std::string& token, Where& at) const {
  for (const Read& r : reads) {
    if (r.kind != ReadKind::Token || r.result != ReadResult::Ok) continue;
    // The bytes must match and then end at a blank or at the end of the text, so "nova" does not
    // match the start of "nova.bmp". When nothing matches, at is left as it was.
    if (text.slice(r.start, r.start + long(token.size())) != token) continue;
    const char after = text.byteAt(r.start + long(token.size()));
    if (after != '\0' && !blank(after)) continue;
    at = text.at(r.start);
    return true;
  }
  return false;
}

std::string SourceText::slice(long from, long to) const {
  const size_t size = bytes_.size();
  // Negative offsets are raised to 0 before the cast, since size_t would turn them into huge
  // values.
  const size_t a = std::min(size, size_t(std::max(from, 0L)));
  const size_t b = std::min(size, size_t(std::max(to, 0L)));
  return a < b ? bytes_.substr(a, b - a) : std::string();
}

size_t TextFile::recordStart(size_t index) const {
  const Read& r = reads[index];
  if (r.record.empty()) return index;
  // Walks back while the neighbour has the same record name and number. A read without a record
  // stands alone, and index must be a valid place in reads.
  size_t i = index;
  while (i > 0 && reads[i - 1].record == r.record && reads[i - 1].number == r.number) --i;
  return i;
}

TextFile& Texts::file(const std::string& path) {
  TextFile& f = files_[path];
  if (!f.loaded) {
    f.text.load(path);
    // Set even when the load failed, so an unreadable file is not tried again at each read.
    f.loaded = true;
  }
  return f;
}

const TextFile* Texts::find(const std::string& path) const {
  auto it = files_.find(path);
  return it == files_.end() ? nullptr : &it->second;
}

Watch::Watch(Texts& texts) : texts_(texts) {
  current = &texts;
  SetReadWatcher(&Watch::take, this);
}

Watch::~Watch() {
  SetReadWatcher(nullptr, nullptr);
  current = nullptr;
}

void Watch::take(const ReadEvent& event, void* self) {
  TextFile& f = static_cast<Watch*>(self)->texts_.file(event.path);
  // A read before the last one's end starts another pass over the file: only the last is kept.
  if (!f.reads.empty() && event.start < f.reads.back().end) f.reads.clear();
  // The names are copied into strings, a null one as an empty string, so that the entry does not
  // depend on the event's pointers afterwards.
  f.reads.push_back({event.kind, event.result, event.start, event.end,
                     event.what != nullptr ? event.what : "",
                     event.record != nullptr ? event.record : "", event.recordNumber});
}

Texts* watchedTexts() {
  return current;
}

std::string quote(const std::string& text) {
  std::string q = "\"";
  for (char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7F) {
      q += ch;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      q += hex;
    }
  }
  return q + "\"";
}

}  // namespace check
