// What the checker says about a text file from the reads the game's readers took of it: where a
// logged problem stands and what it most likely is, and the mistakes the readers pass over.
#pragma once

#include <string>

#include "report.h"
#include "source.h"

namespace check {

// The event letters the fight acts on.
constexpr const char* kEventLetters = "MAHDFRpl@";

struct Placed {
  std::string what;
  Where at;
};

// A line a reader logged for a file, placed at the read it came from and told in full: what
// was expected there, what was found and, where it helps, what to do.
Placed explainLogged(const std::string& logged, const TextFile& file);

// The mistakes in a file the reader took without a word: a byte-order mark or UTF-16 text, a
// number run into the text after it, a section marker where a move belongs, a number among the
// wave names, text after what the attack reader reads, words in an identity file that are no
// key; and, as advice, a record that goes on to another line.
// complained: the reader logged a problem of its own, which tells the record lines already.
void lintReads(Report& report, const std::string& path, const TextFile& file, bool complained);

// Where the value the readers took for what, of record number (none: ""), stood (the last
// reading of it); false when no read was seen.
bool findRead(const std::string& path, const std::string& record, int32_t number,
              const std::string& what, Where& at);

// Where another file names path as a token ("sounds\hit.wav" in a sound list); false if unseen.
bool findName(const std::string& namedIn, const std::string& path, Where& at);

}  // namespace check
