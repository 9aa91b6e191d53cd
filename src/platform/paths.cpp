// Windows-style paths on a case-sensitive file system.
#include "platform/paths.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>

namespace platform {
namespace {

// Turns names written with either slash and in any ASCII case into host paths, then opens files
// through them. openFile, readPath and writePath all go through hostPath, which sends a bare file
// name to the user folder when one is set and leaves other names to resolvePath. A user folder
// affects only the calls made after setUserFolder. The open counter and the map of names read are
// shared by the whole process.
std::string userFolderPath;

// lstat does not follow links, so a link whose target is gone still counts as existing.
bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The entry of folder whose name equals name ignoring ASCII case; empty when none.
std::string findIgnoringCase(const std::string& folder, const std::string& name) {
  // An empty folder stands for the working directory: resolvePath passes one for the first
  // component of a relative path.
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return {};
  std::string found;
  while (dirent* e = ::readdir(dir)) {
    if (::strcasecmp(e->d_name, name.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

}  // namespace

std::string resolvePath(const char* path) {
  if (path == nullptr) return {};
  std::string in(path);
  std::string out;
  size_t i = 0;
  if (!in.empty() && (in[0] == '/' || in[0] == '\\')) {
    out = "/";
    i = 1;
  }
  bool matching = true;  // once a component matches nothing, the rest is kept as written
  // With data/Maps on disk, DATA\maps\\x.txt becomes data, then data/Maps; the empty part between
  // the doubled separators is skipped, and a missing x.txt is kept as written.
  while (i <= in.size()) {
    size_t end = in.find_first_of("/\\", i);
    if (end == std::string::npos) end = in.size();
    std::string part = in.substr(i, end - i);
    i = end + 1;
    if (part.empty()) continue;
    std::string folder = out;
    std::string candidate = out.empty() || out == "/" ? out + part : out + "/" + part;
    if (matching && part != "." && part != ".." && !exists(candidate)) {
      std::string other = findIgnoringCase(folder, part);
      if (!other.empty()) {
        candidate = out.empty() || out == "/" ? out + other : out + "/" + other;
      } else {
        matching = false;
      }
    }
    out = candidate;
  }
  return out;
}

namespace {
uint64_t openedFiles = 0;
std::map<std::string, uint64_t> readFiles;  // path as named -> order of its latest opening
}  // namespace

void setUserFolder(const std::string& folder) {
  userFolderPath = folder;
}

const std::string& userFolder() {
  return userFolderPath;
}

namespace {

// A top-level file of the game's own goes to the user's copy: written there (the folder made
// then, at the first write), read from there when it exists.
std::string hostPath(const char* path, bool writing) {
  if (!userFolderPath.empty() && std::strpbrk(path, "\\/") == nullptr) {
    const std::string mine = userFolderPath + "/" + path;
    if (writing) {
      std::error_code ec;
      std::filesystem::create_directories(userFolderPath, ec);
    }
    // Until the user's copy exists, reads fall through to the data folder. A folder that could not
    // be made shows up later as a failed fopen.
    if (writing || ::access(mine.c_str(), F_OK) == 0) return mine;
  }
  return resolvePath(path);
}

}  // namespace

std::string writePath(const char* path) {
  return hostPath(path, true);
}

std::string readPath(const char* path) {
  return hostPath(path, false);
}

FILE* openFile(const char* path, const char* mode) {
  if (path == nullptr || *path == '\0') return nullptr;
  // "w", "a" and "r+" all count as writing; only a plain "r" or "rb" counts as reading.
  const std::string host = hostPath(path, mode[0] != 'r' || std::strchr(mode, '+') != nullptr);
  FILE* f = std::fopen(host.c_str(), mode);
  if (f == nullptr) return nullptr;
  ++openedFiles;
  if (mode[0] == 'r' && std::strchr(mode, '+') == nullptr) {
    std::string named(path);
    std::replace(named.begin(), named.end(), '\\', '/');
    // Both slash styles share one entry, and opening a file again replaces its order with the
    // newer count.
    readFiles[named] = openedFiles;
  }
  return f;
}

uint64_t openedFileCount() { return openedFiles; }

std::vector<OpenedFile> filesOpenedForReading() {
  std::vector<OpenedFile> out;
  out.reserve(readFiles.size());
  // The map yields the files sorted by name, not by when they were opened.
  for (const auto& [path, order] : readFiles) out.push_back({path, order});
  return out;
}

bool readFile(const char* path, std::vector<uint8_t>& out, size_t maxBytes) {
  out.clear();
  FILE* f = openFile(path, "rb");
  if (f == nullptr) return false;
  bool ok = true;
  uint8_t chunk[65536];
  for (;;) {
    size_t n = std::fread(chunk, 1, sizeof chunk, f);
    if (n == 0) break;
    // Checked before appending, so out never grows past maxBytes; a file of exactly maxBytes
    // passes.
    if (out.size() + n > maxBytes) {
      ok = false;
      break;
    }
    out.insert(out.end(), chunk, chunk + n);
  }
  // fread gives 0 at the end of the file and on an error alike; ferror tells them apart.
  if (std::ferror(f)) ok = false;
  std::fclose(f);
  if (!ok) out.clear();
  return ok;
}

}  // namespace platform
