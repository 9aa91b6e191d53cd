// Opening files named Windows-style: '\' separates folders and names match case-insensitively.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

// The host path for a Windows-style path, relative to the working directory. Each component
// is taken as written when it exists, otherwise the one entry of its folder that matches it
// ignoring case; components that match nothing are kept as written.
std::string resolvePath(const char* path);

// fopen on the resolved path; mode as for fopen. Writing modes create missing files under
// the resolved folder. With a user folder set, the data folder's own top-level files (a name
// with no folder: key files, options, the error log) are written there and read from there
// first.
FILE* openFile(const char* path, const char* mode);

// Where the top-level files the game writes go when the data folder cannot be written (the
// user's data folder); empty for none (they stay in the data folder).
void setUserFolder(const std::string& folder);
// The host path openFile writes a path to.
std::string writePath(const char* path);
// The host path openFile reads a path from.
std::string readPath(const char* path);
const std::string& userFolder();

// How many files openFile has opened since the program started (for measurements).
uint64_t openedFileCount();

// The files openFile opened for reading, as the program named them ('/' between folders), each
// with the openedFileCount() at its latest opening: what a replay's fingerprint is made from.
struct OpenedFile {
  std::string path;
  uint64_t order;
};
std::vector<OpenedFile> filesOpenedForReading();

// Reads a whole file; false when missing, unreadable or larger than maxBytes.
bool readFile(const char* path, std::vector<uint8_t>& out, size_t maxBytes);

}  // namespace platform
