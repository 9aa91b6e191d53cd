// The roster and identity files.
#include "content/roster.h"

#include <cstring>

#include "input/keyboard.h"
#include "shell/error_log.h"
#include "shell/token_reader.h"

// Fills the global roster from clist.cfg and the identity files it names. ReadRoster takes the
// count, then one path at a time; Get_Id reads each identity file into a scratch record, from
// which the name, race and portrait path are copied to the entry. Get_Id accepts two layouts and
// hands the keyed one to readKeyed. Values pass through readText and readNumber, which log a
// failed read themselves, so their callers only have to stop.
Roster roster = {};

namespace {

constexpr const char* kRosterFile = "clist.cfg";

// Copies a text field whole, the bytes after its end zeroed, so equal records compare equal.
void copyText(char* dst, const char* src, size_t cap) {
  // Looking at no more than cap - 1 bytes leaves room for the terminator: with a cap of 50, n is
  // at most 49 and at least one zero is written.
  size_t n = strnlen(src, cap - 1);
  std::memcpy(dst, src, n);
  std::memset(dst + n, 0, cap - n);
}

// One value of an identity file; logs the problem and gives false when it cannot be read.
bool readText(TokenReader& in, const char* path, char (&field)[kTextField]) {
  ReadResult r = in.token(field, sizeof field);
  if (r == ReadResult::Ok) return true;
  LogFileProblem(path, describeReadResult(r));
  return false;
}

bool readNumber(TokenReader& in, const char* path, int32_t& value) {
  ReadResult r = in.integer(value);
  if (r == ReadResult::Ok) return true;
  LogFileProblem(path, describeReadResult(r));
  return false;
}

// On entry token already holds the file's first token. Keys may come in any order, an unknown
// token is passed over, and a repeated key overwrites the earlier value. The null field in the
// table marks !race, the one key whose value is a number.
bool readKeyed(TokenReader& in, const char* path, IdRecord& record, char (&token)[kTextField]) {
  struct Key {
    const char* key;
    char* field;
  };
  const Key keys[] = {{"!name", record.name}, {"!race", nullptr},     {"!dat", record.dat},
                      {"!ani", record.ani},   {"!atk", record.atk},   {"!bmp", record.bmp},
                      {"!vtl", record.vtl},   {"!port", record.port}, {"!bgm", record.bgm},
                      {"!sfx", record.sfx}};
  while (std::strcmp(token, "=end=") != 0) {
    for (const Key& k : keys) {
      if (std::strcmp(token, k.key) != 0) continue;
      in.expect(k.key);
      if (k.field == nullptr) {
        if (!readNumber(in, path, record.race)) return false;
      } else {
        char value[kTextField];
        // Read into a local first, so a failed read leaves the record's field as it was.
        if (!readText(in, path, value)) return false;
        copyText(k.field, value, kTextField);
      }
      break;
    }
    in.expect("a key or =end=");
    if (!readText(in, path, token)) return false;
    if (!EscapeUp()) return false;
  }
  return true;
}

}  // namespace

bool Get_Id(IdRecord& record, const char* path) {
  // The forms list comes from the VTL file, if at all: a character without forms must not keep
  // the previous character's.
  for (char* field : {record.name, record.dat, record.ani, record.atk, record.bmp, record.vtl,
                      record.forms, record.bgm, record.sfx})
    copyText(field, "undefined", kTextField);
  TokenReader in(path);
  if (!in.isOpen()) {
    LogError("Get .ID Returned:");
    LogError("Couldn't open .ID file.");
    LogError(path);
    return false;
  }
  char first[kTextField];
  in.expect("a key or =end=");
  if (!readText(in, path, first)) return false;
  // A leading '!' means the keyed layout. Otherwise this token is the name and the rest follow in
  // fixed order; that layout has no place for bgm or sfx, which stay "undefined".
  if (first[0] == '!') return readKeyed(in, path, record, first);
  copyText(record.name, first, kTextField);
  return readNumber(in, path, record.race) && readText(in, path, record.port) &&
         readText(in, path, record.dat) && readText(in, path, record.ani) &&
         readText(in, path, record.atk) && readText(in, path, record.bmp) &&
         readText(in, path, record.vtl);
}

int ReadRoster() {
  TokenReader in(kRosterFile);
  if (!in.isOpen()) {
    LogError("Could not open Character list.");
    return 0;
  }
  int32_t count = 0;
  // Emptied before the count is read, so a list with an unreadable count leaves no old entries
  // showing. A negative count also gives an empty roster, as the loop never runs.
  roster.count = 0;
  if (!readNumber(in, kRosterFile, count)) return 1;
  if (count > kRosterCapacity) {
    LogFileProblem(kRosterFile, "lists more characters than the 10 the roster holds");
    count = kRosterCapacity;
  }
  static IdRecord scratch = {};
  for (int32_t i = 0; i < count; ++i) {
    RosterEntry& entry = roster.entries[i];
    char idPath[kTextField];
    if (!readText(in, kRosterFile, idPath)) break;
    copyText(entry.idPath, idPath, kTextField);
    Get_Id(scratch, entry.idPath);
    copyText(entry.name, scratch.name, kTextField);
    entry.race = scratch.race;
    copyText(entry.portPath, scratch.port, sizeof entry.portPath);
    // Raised only once the entry is filled, so a list that ends early keeps the entries before the
    // break.
    roster.count = i + 1;
  }
  return 1;
}
