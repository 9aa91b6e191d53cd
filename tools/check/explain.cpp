// Placing and telling the problems of text files from the reads the readers took.
#include "explain.h"

#include <cctype>
#include <cstring>

namespace check {

namespace {

// Turns the recorded reads of a text file into problem lines that say where a mistake stands and
// what it probably is. explainLogged starts from the last read, where the reader gave up, and
// tries specific diagnoses before falling back to "expected this, found that". lintReads walks the
// reads from the front for mistakes the reader accepted, then gives advice on records that cross
// lines. Both lean on spill, which compares the lines of a record's reads, so reads must be in
// file order with the reads of one record side by side. findRead and findName answer position
// questions from the watched texts.
constexpr const char* kMarkers[] = {"=special=", "=bka=", "=meteo="};

bool isMarker(const std::string& t) {
  for (const char* m : kMarkers)
    if (t == m) return true;
  return false;
}

// Needs a digit before the separator and looks at nothing after it: "1.5", "-2,75" and "3." pass,
// ".5" and "12" do not. The comma catches decimals written the continental way.
bool looksDecimal(const std::string& t) {
  size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
  size_t digits = 0;
  while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, ++digits;
  return digits > 0 && i < t.size() && (t[i] == '.' || t[i] == ',');
}

// The whole token must be digits after an optional minus. An empty token or a lone "-" leaves i at
// the end and is refused, and so is "+5", unlike in looksDecimal.
bool looksNumber(const std::string& t) {
  size_t i = (!t.empty() && t[0] == '-') ? 1 : 0;
  if (i == t.size()) return false;
  for (; i < t.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(t[i]))) return false;
  return true;
}

// Gives "frame 30", or an empty string for a read outside any record, which lets expected leave
// out the "of ..." part.
std::string recordName(const Read& r) {
  return r.record.empty() ? "" : r.record + " " + std::to_string(r.number);
}

// "the damage of frame 30"
std::string expected(const Read& r) {
  std::string what = r.what.empty() ? "a value" : r.what;
  // A what that starts with '!' is a key, and what is missing there is its value, so the text
  // becomes "the value of !key".
  if (what[0] == '!') what = "the value of " + what;
  const std::string of = recordName(r);
  return of.empty() ? what : what + " of " + of;
}

std::string lineOf(const SourceText& t, long offset) {
  return "line " + std::to_string(t.at(offset).line);
}

const char* byteOrderMark =
    "starts with a byte-order mark (bytes EF BB BF), which the game reads as text: save the file "
    "as plain text without a byte-order mark";
const char* utf16 =
    "is saved as UTF-16 text, which the game cannot read: save it as plain text (ASCII, or UTF-8 "
    "without a byte-order mark)";

// The frame letters as read one by one, from the event letter on.
std::string frameLetters(const TextFile& f, size_t first, size_t last) {
  // Both ends of the range count. Failed character reads are left out, so the result may be
  // shorter than the frame's letters; callers test its length before indexing.
  std::string letters;
  for (size_t i = first; i <= last; ++i) {
    const Read& r = f.reads[i];
    if ((r.kind == ReadKind::Character || r.kind == ReadKind::CharacterAfterBlanks) &&
        r.result == ReadResult::Ok)
      letters += f.text.byteAt(r.start);
  }
  return letters;
}

// Diagnoses of a frame whose reads failed; empty when none fits.
std::string frameDiagnosis(const TextFile& f, size_t first, size_t last, Where& at) {
  // Looks for the frame's event letter among its reads and tests the spacing before the letter
  // itself, because a blank taken as a letter shifts every field after it. The position in at is
  // set only together with a non-empty result.
  const SourceText& t = f.text;
  for (size_t i = first; i <= last; ++i) {
    const Read& r = f.reads[i];
    if (r.what != "the event letter" || r.result != ReadResult::Ok) continue;
    const char event = t.byteAt(r.start);
    // Letters that should touch: the first blank one read means they were written apart.
    for (size_t k = i + 1; k <= last; ++k) {
      const Read& c = f.reads[k];
      // A plain Character read takes the very next byte, so finding a blank there shows a gap.
      // CharacterAfterBlanks reads may follow blanks and are not tested.
      if (c.kind == ReadKind::Character && c.result == ReadResult::Ok &&
          std::isspace(static_cast<unsigned char>(t.byteAt(c.start)))) {
        at = t.at(r.start);
        std::string apart, together;
        // Rebuilds the letters from the raw line, since the reads are already out of step. It
        // stops at the first digit or minus, where the values start: "A x 10" gives apart "A x"
        // (its trailing blank trimmed below) and together "Ax".
        for (long b = r.start; b < long(t.bytes().size()) && t.bytes()[size_t(b)] != '\n'; ++b) {
          const char ch = t.bytes()[size_t(b)];
          if (std::isdigit(static_cast<unsigned char>(ch)) || ch == '-') break;
          apart += ch;
          if (!std::isspace(static_cast<unsigned char>(ch))) together += ch;
        }
        while (!apart.empty() && std::isspace(static_cast<unsigned char>(apart.back())))
          apart.pop_back();
        return "the letters of " + recordName(r) + " are written apart (" + quote(apart) +
               "): a frame's letters touch each other, as " + quote(together);
      }
    }
    if (std::strchr(kEventLetters, event) == nullptr) {
      at = t.at(r.start);
      std::string hint;
      // Only the capital is tried as a hint: 'm' suggests 'M', while 'P' gets no hint because it
      // is already a capital, even though 'p' is an event letter.
      const char upper = char(std::toupper(static_cast<unsigned char>(event)));
      if (upper != event && std::strchr(kEventLetters, upper) != nullptr)
        hint = std::string("; did you mean '") + upper + "'?";
      return "event letter '" + std::string(1, event) + "' of " + recordName(r) +
             " is no event (M, A, H, D, F, R, p, l or @), so the letters after it are read as "
             "the wrong fields" +
             hint;
    }
  }
  return "";
}

// The first read of a record that stands on a later line than the record's first read.
size_t spill(const TextFile& f, size_t first, size_t last) {
  // Lines are compared with that of the first read, not of the read before. When the record stays
  // on one line the result is last + 1, so callers must test for s <= last before using it as an
  // index.
  const int32_t line = f.text.at(f.reads[first].start).line;
  for (size_t i = first + 1; i <= last; ++i)
    if (f.text.at(f.reads[i].start).line != line) return i;
  return last + 1;
}

// Here at is the index spill returned: the first read on a later line, whose token was really the
// start of something else. The record is blamed at its first line and the token is quoted with its
// own.
std::string spillText(const TextFile& f, size_t first, size_t at) {
  const Read& r = f.reads[at];
  std::string text = recordName(r) + " on " + lineOf(f.text, f.reads[first].start) +
                     " is short of a value: " + quote(f.text.tokenAt(r.start)) + " on " +
                     lineOf(f.text, r.start) + " was taken for " + r.what;
  if (r.record == "frame") {
    const std::string letters = frameLetters(f, first, at);
    // A second letter is needed to tell the hit class, and an 'x' there gets no hint about damage
    // and control number.
    if (letters.size() >= 2 && (letters[0] == 'A' || letters[0] == 'H') && letters[1] != 'x')
      text += " (a strike, hit class '" + std::string(1, letters[1]) +
              "', has the damage and then the control number after its letters)";
  }
  return text;
}

// A record read across lines, or one started in the middle of a line because the record before
// it was short of a value: that record, told as short of a value.
bool spillBefore(const TextFile& f, size_t first, size_t last, Placed& out) {
  // Tries the record before the current one first, as the earlier shortage causes the later
  // trouble. Say frame 3 lacks its last value: the 4 that opens the next line completes frame 3,
  // and the value after the 4 is taken for the next frame's number. That number is then not first
  // on its line, which is the sign looked for here. The result in out is written only when true is
  // returned.
  const SourceText& t = f.text;
  const Read& r = f.reads[last];
  if (first > 0 && !r.record.empty()) {
    // A frame, sprite or cue has its number read just before it, outside the record.
    const size_t numberRead = first - 1;
    const Read& number = f.reads[numberRead];
    // The test for numberRead > 0 keeps prevLast from wrapping below zero when the number is the
    // file's first read.
    if (number.record.empty() && number.kind == ReadKind::Integer && !t.firstOnLine(number.start) &&
        numberRead > 0) {
      const size_t prevLast = numberRead - 1;
      const size_t prevFirst = f.recordStart(prevLast);
      const size_t s = spill(f, prevFirst, prevLast);
      if (s <= prevLast && !f.reads[prevFirst].record.empty()) {
        out = {spillText(f, prevFirst, s), t.at(f.reads[prevFirst].start)};
        return true;
      }
    }
  }
  // A read outside any record has no lines to compare, so s is put past last and no spill is told.
  const size_t s = r.record.empty() ? last + 1 : spill(f, first, last);
  if (s > last) return false;
  out = {spillText(f, first, s), t.at(f.reads[first].start)};
  return true;
}

}  // namespace

// The order of the tests matters: each return assumes that the cases above it did not fit.
// Encoding comes first, then causes that the failed read alone would hide, then the kind of
// failure, and last the plain text of what was expected and found.
Placed explainLogged(const std::string& logged, const TextFile& f) {
  const SourceText& t = f.text;
  if (f.reads.empty()) return {logged, {}};
  // Tested before any token is used, because tokens cut from two-byte text would make no sense in
  // a message.
  if (t.isUtf16()) return {utf16, {1, 1}};
  const size_t last = f.reads.size() - 1;
  const Read& r = f.reads[last];
  const size_t first = f.recordStart(last);
  std::string found = t.tokenAt(r.start);
  Where at = t.at(r.start);
  // A number with text run on ("1.5"): the whole word, taken for what the number was read as.
  if (r.result == ReadResult::NotNumber && last > 0 &&
      f.reads[last - 1].kind == ReadKind::Integer && f.reads[last - 1].end == r.start) {
    // For "1.5" the Integer read takes 1 and ends at the dot, exactly where the failed read
    // starts. Taking the token from the number's start gives back the whole "1.5", and
    // expected(number) names the field it was meant for.
    const Read& number = f.reads[last - 1];
    const std::string word = t.tokenAt(number.start);
    if (looksDecimal(word))
      return {"expected " + expected(number) + " as a whole number, found " + quote(word) +
                  ": write it without a decimal point",
              t.at(number.start)};
  }
  // Depends on the words "sound names" in the logged line. The first wave name that looks like a
  // number marks where the list ran on into the numbers after it, which is a better place than the
  // last read.
  if (r.result == ReadResult::Ok && logged.find("sound names") != std::string::npos) {
    for (const Read& w : f.reads)
      if (w.what == "a wave file or =end=" && looksNumber(t.tokenAt(w.start)))
        return {"the number " + quote(t.tokenAt(w.start)) +
                    " is read as a wave file's name: the list of waves lacks its =end=",
                t.at(w.start)};
  }
  // The last read went well, so the reader objected to a value or a whole record, not to the text.
  // A record short of a value explains such an objection better than the logged line, so it is
  // tried first.
  if (r.result == ReadResult::Ok) {
    Placed spilled;
    if (spillBefore(f, first, last, spilled)) return spilled;
    // A line about a whole record (a row too short, a cue that plays nothing) or a number the
    // tables cannot hold stands at the record, or at the value just read.
    return {logged + " (" + quote(found) + ")", r.record.empty() ? at : t.at(f.reads[first].start)};
  }
  // The mark fills bytes 0 to 2, so a read that fails at offset 3 or before met the mark or the
  // text right behind it. Failures further on have their own cause and go on to the tests below.
  if (t.startsWithByteOrderMark() && r.start <= 3) return {byteOrderMark, {1, 1}};
  if (r.result == ReadResult::End)
    return {"the file ends where " + expected(r) + " belongs: a line or its end is missing", at};
  if (r.result == ReadResult::TooLong) {
    // Trailing blanks are cut so that the length told is that of the name. The limit told is 51
    // for a picture or =sprite= and 49 for other names.
    std::string whole = t.slice(r.start, r.end);
    while (!whole.empty() && std::isspace(static_cast<unsigned char>(whole.back())))
      whole.pop_back();
    const size_t most = r.what == "a picture or =sprite=" ? 51 : 49;
    return {expected(r) + " " + quote(found) + " is " + std::to_string(whole.size()) +
                " characters long; at most " + std::to_string(most) + " are read: shorten it",
            at};
  }
  // Text where a number belongs.
  if (found[0] == '#')
    return {"expected " + expected(r) + ", found the comment " + quote(found) +
                ": these files have no comments; remove the line",
            at};
  if (looksDecimal(found))
    return {"expected " + expected(r) + " as a whole number, found " + quote(found) +
                ": write it without a decimal point",
            at};
  // Comes before the spill test: wrong or separated letters can also push a frame's reads onto the
  // next line, and calling that frame short of a value would mislead.
  if (r.record == "frame") {
    Where diagnosed;
    std::string d = frameDiagnosis(f, first, last, diagnosed);
    if (!d.empty()) return {d, diagnosed};
  }
  if (r.record == "row")
    return {"expected " + expected(r) + ", found " + quote(found) + ": the rows end with a -1 of " +
                "their own before the frames; add a line -1 after the last row",
            at};
  Placed spilled;
  if (spillBefore(f, first, last, spilled)) return spilled;
  return {"expected " + expected(r) + ", found " + quote(found), at};
}

// Problems are gathered in one pass over the good reads, then the rest of an attack file is looked
// at, then advice is given. UTF-16 text ends the work at once, while a byte-order mark is reported
// and the pass goes on.
void lintReads(Report& report, const std::string& path, const TextFile& f, bool complained) {
  const SourceText& t = f.text;
  if (t.isUtf16()) {
    report.add(path, utf16, {1, 1});
    return;
  }
  if (t.startsWithByteOrderMark()) report.add(path, byteOrderMark, {1, 1});
  bool attackFile = false, waveNumberSeen = false;
  for (size_t i = 0; i < f.reads.size(); ++i) {
    const Read& r = f.reads[i];
    // The first failed read ends the pass; the reader's own log line is what explainLogged tells
    // about it.
    if (r.result != ReadResult::Ok) break;
    const std::string token = t.tokenAt(r.start);
    if (r.what == "a section marker") attackFile = true;
    // The next read starting exactly where this number ends means that nothing separated them: in
    // "12abc" the 12 is taken and the next read begins at the a. If that next read failed, nothing
    // is said here.
    if (r.kind == ReadKind::Integer && i + 1 < f.reads.size() && f.reads[i + 1].start == r.end &&
        r.end < long(t.bytes().size()) && f.reads[i + 1].result == ReadResult::Ok) {
      const size_t first = f.recordStart(i);
      // Only the reads up to this number are searched, to see whether the record had already
      // crossed a line by then; if so, the shortage is added to the same message.
      const size_t s = r.record.empty() ? i + 1 : spill(f, first, i);
      std::string text = "the number " + quote(t.slice(r.start, r.end)) + " taken for " +
                         expected(r) + " runs into " + quote(t.tokenAt(r.end)) +
                         ", which is read as the next value";
      if (s <= i) text += "; " + spillText(f, first, s);
      report.add(path, text, t.at(r.start));
    }
    if (r.what == "a command sequence" && isMarker(token)) {
      report.add(path,
                 quote(token) + " stands where " + expected(r) +
                     " belongs: the section before it lacks its end line (a move whose row is -1)",
                 t.at(r.start));
      // Every read after it is out of step: what they would say follows from this.
      return;
    }
    if (r.what == "a wave file or =end=" && looksNumber(token) && !waveNumberSeen) {
      waveNumberSeen = true;
      report.add(path,
                 "the number " + quote(token) +
                     " is read as a wave file's name: the list of waves lacks its =end=",
                 t.at(r.start));
    }
    // With "!key my pic.bmp" the value is "my", and "pic.bmp" is then read as the next key. The
    // file's first read is left out of this test.
    if (r.what == "a key or =end=" && !token.empty() && token[0] != '!' && token != "=end=" &&
        i > 0)
      report.add(path,
                 quote(token) +
                     " is no key (keys start with !): a value ends at the first "
                     "space, so a path cannot hold one",
                 t.at(r.start));
  }
  if (attackFile && !f.reads.empty()) {
    const long rest = t.nextText(f.reads.back().end);
    // The last read is the marker the reader gave up at; anything from there on is lost.
    const Read& lastRead = f.reads.back();
    // A last read that was a section marker is itself the text refused, so the report starts
    // there. Otherwise it starts at the next text after the last read, and an offset at the end of
    // the file means nothing was left over.
    long from = lastRead.what == "a section marker" ? lastRead.start : rest;
    if (from < long(t.bytes().size())) {
      const std::string token = t.tokenAt(from);
      std::string why;
      if (from <= 3 && t.startsWithByteOrderMark()) {
        why = "the byte-order mark before it makes it no marker";
      } else if (isMarker(token)) {
        // The token is a proper marker, so the fault is its place: a section that comes too late
        // or a second time.
        why = "the sections come in the order =special=, =bka=, =meteo=, each at most once";
      } else {
        why = "it is no section marker (=special=, =bka=, =meteo=)";
      }
      report.add(path,
                 "the attack reader stops at " + quote(token) + ": " + why +
                     "; nothing from here to the end of the file is read",
                 t.at(from));
    }
  }
  // Advice: a record read across lines (rows may span lines as they like), unless the reader
  // failed or a number ran into the text, which tell it already.
  if (complained || (!f.reads.empty() && f.reads.back().result != ReadResult::Ok)) return;
  for (size_t i = 0; i < f.reads.size(); ++i) {
    const Read& r = f.reads[i];
    if (r.result != ReadResult::Ok || r.record.empty() || r.record == "row") continue;
    if (i + 1 < f.reads.size() && f.reads[i + 1].record == r.record &&
        f.reads[i + 1].number == r.number)
      continue;  // look at each record once, at its last read
    const size_t first = f.recordStart(i);
    const size_t s = spill(f, first, i);
    bool ranInto = false;
    // A number that runs into the next read was reported in the first pass, so its record gets no
    // second line as advice.
    for (size_t k = first; k + 1 <= i; ++k)
      ranInto = ranInto ||
                (f.reads[k].kind == ReadKind::Integer && f.reads[k + 1].start == f.reads[k].end);
    if (s <= i && !ranInto) report.advise(path, spillText(f, first, s), t.at(f.reads[first].start));
  }
}

// Walks backwards so that the latest of several readings wins. With an empty record the number is
// ignored. On false, including when no texts are watched, at is left as it was.
bool findRead(const std::string& path, const std::string& record, int32_t number,
              const std::string& what, Where& at) {
  const Texts* texts = watchedTexts();
  const TextFile* f = texts != nullptr ? texts->find(path) : nullptr;
  if (f == nullptr) return false;
  for (size_t i = f->reads.size(); i-- > 0;) {
    const Read& r = f->reads[i];
    if (r.what == what && r.record == record && (record.empty() || r.number == number)) {
      at = f->text.at(r.start);
      return true;
    }
  }
  return false;
}

bool findName(const std::string& namedIn, const std::string& path, Where& at) {
  const Texts* texts = watchedTexts();
  const TextFile* f = texts != nullptr ? texts->find(namedIn) : nullptr;
  return f != nullptr && f->findToken(path, at);
}

}  // namespace check
