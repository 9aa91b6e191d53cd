// Reading a forms list.
#include "content/forms_list.h"

#include "shell/error_log.h"
#include "shell/token_reader.h"

// Parses the count, then four path tokens per form straight into list.forms from index 1. It stops
// at upTo, so trouble in a later form's line does not fail the read of an earlier one.
FormsListRead ReadFormsList(const char* path, int32_t upTo, FormsList& list) {
  list.count = 0;
  TokenReader in(path);
  if (!in.isOpen()) return FormsListRead::Missing;
  ReadResult r = in.integer(list.count);
  if (r != ReadResult::Ok) {
    list.count = 0;
    LogFileProblem(path, describeReadResult(r));
    return FormsListRead::Damaged;
  }
  if (list.count > kMaxFormsListed) {
    LogFileProblem(path, "lists more than the 2 forms a fighter can have");
    list.count = kMaxFormsListed;
  }
  // A zero or negative count gives the loop no turns and still returns Read, so callers test count
  // themselves.
  if (upTo > list.count) upTo = list.count;
  for (int32_t f = 1; f <= upTo; ++f) {
    FormFiles& line = list.forms[f];
    for (char* field : {line.sheet, line.animation, line.attacks, line.sounds}) {
      r = in.token(field, kTextField);
      if (r != ReadResult::Ok) {
        LogFileProblem(path, describeReadResult(r));
        return FormsListRead::Damaged;
      }
    }
  }
  return FormsListRead::Read;
}
