// The last content file a fight could not start with: which file, and why, for the screens to
// show beside the error log's lines.
#pragma once

#include <string>

struct ContentFailure {
  std::string path;    // as the files name it ('\' between folders)
  std::string reason;  // a few words: "is missing", "ended early", ...
};

// A fight's loading, before it reads its first file: forgets the last failure.
void ClearContentFailure();
// A reader or loader that gives up on a file. A loader's general reason does not replace a
// reader's own reason for the same file (the reader knows better what was wrong).
void NoteContentFailure(const char* path, const char* reason);
void NoteLoaderFailure(const char* path);
// The failure noted since the last clear; none when nothing failed.
const ContentFailure* LastContentFailure();
// The failure in one line: "<path> <reason>".
std::string ContentFailureLine(const ContentFailure& failure);
