// Attack files: the special move, big ki attack and Meteo combo sections.
#include "content/attacks.h"

#include <cstring>
#include <type_traits>

#include "content/content_reading.h"
#include "shell/error_log.h"
#include "shell/token_reader.h"

namespace {

// What a section says about itself in the log.
struct SectionText {
  const char* tooMany;
  const char* tooLong;
  const char* record;  // an entry, for a read watcher
};

constexpr SectionText kSpecialText = {"has more than 49 special moves",
                                      "has a move sequence longer than 11 characters",
                                      "special move"};
constexpr SectionText kBigKiText = {"has more than 9 big ki attacks",
                                    "has a big ki attack sequence longer than 19 characters",
                                    "big ki attack"};
constexpr SectionText kMeteoText = {"has more than 2 Meteo combos",
                                    "has a Meteo combo sequence longer than 19 characters",
                                    "Meteo combo"};

// The token where a section marker may stand; the end of the file or an overlong token is no
// marker, and the file has no end marker of its own, so neither is a fault.
void readMarker(TokenReader& in, char (&marker)[16]) {
  in.record(nullptr, 0);
  in.expect("a section marker");
  if (in.token(marker, sizeof marker) != ReadResult::Ok) marker[0] = '\0';
}

// One entry: sequence, animation, kind letter and, for a big ki attack, the cost and, for a
// chargeable one, the three charge animations. An end entry's sequence may be any token, so its
// length is only a fault on an entry that is kept.
template <typename Entry>
bool readEntry(TokenReader& in, const char* path, const SectionText& text, Entry& entry) {
  char seq[sizeof entry.seq];
  in.expect("a command sequence");
  ReadResult r = in.token(seq, sizeof seq);
  if (r == ReadResult::End) {
    LogFileProblem(path, describeReadResult(r));
    return false;
  }
  const bool tooLong = r == ReadResult::TooLong;
  copyFieldText(entry.seq, seq, sizeof entry.seq);
  in.expect("the move's row");
  if (!readFileNumber(in, path, entry.animation)) return false;
  in.expect("the kind letter");
  if (!readFileLetterAfterBlanks(in, path, entry.kind)) return false;
  if constexpr (std::is_same_v<Entry, bigkiattack>) {
    in.expect("the ki cost");
    if (!readFileNumber(in, path, entry.cost)) return false;
    if (entry.kind == 'C')
      for (int32_t& anim : entry.charge_anims) {
        in.expect("a charge row");
        if (!readFileNumber(in, path, anim)) return false;
      }
  }
  if (tooLong && entry.animation != -1) {
    LogFileProblem(path, text.tooLong);
    return false;
  }
  return true;
}

// Entries from index 0 up to the end entry (animation -1), whose index becomes the count.
template <typename Entry, size_t N>
bool readSection(TokenReader& in, const char* path, const SectionText& text, Entry (&entries)[N],
                 int32_t& count) {
  for (size_t i = 0;; ++i) {
    // The last place belongs to the end entry.
    if (i == N) {
      LogFileProblem(path, text.tooMany);
      return false;
    }
    Entry& entry = entries[i];
    in.record(text.record, int32_t(i + 1));
    if (!readEntry(in, path, text, entry)) return false;
    if (entry.animation == -1) {
      count = int32_t(i);
      return true;
    }
    entry.len = int32_t(std::strlen(entry.seq));
  }
}

}  // namespace

bool Get_Atk(AttackTable& table, const char* path) {
  // Only the counts are reset: entries past them may hold an earlier file's contents.
  table.special_count = 0;
  table.bigkiattack_count = 0;
  table.meteo_count = 0;
  TokenReader in(path);
  if (!in.isOpen()) return false;
  char marker[16];
  readMarker(in, marker);
  if (std::strcmp(marker, "=special=") == 0) {
    if (!readSection(in, path, kSpecialText, table.specials, table.special_count)) return false;
    readMarker(in, marker);
  }
  if (std::strcmp(marker, "=bka=") == 0) {
    if (!readSection(in, path, kBigKiText, table.bigkiattacks, table.bigkiattack_count))
      return false;
    readMarker(in, marker);
  }
  if (std::strcmp(marker, "=meteo=") == 0) {
    if (!readSection(in, path, kMeteoText, table.meteos, table.meteo_count)) return false;
    readMarker(in, marker);
  }
  return true;
}
