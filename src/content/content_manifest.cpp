// Content manifests: the files a fight read, or may read, with the hashes of their bytes.
#include "content/content_manifest.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <system_error>

#include "platform/paths.h"

namespace fs = std::filesystem;

namespace {

// The multiplier of the 64-bit FNV hash. Another value would change every hash, so manifests
// recorded earlier would no longer match.
constexpr uint64_t kFnvPrime = 1099511628211ull;
// A listing walks at most this many entries and this deep, whatever links the folders hold.
constexpr size_t kMaxListedEntries = 200000;
constexpr int kMaxListedDepth = 16;

// What tells a file changed without reading it.
struct FileStamp {
  // Device and inode tell apart two files that took turns at one path, even with equal size and
  // time.
  uint64_t device = 0, inode = 0, size = 0;
  int64_t modifiedSeconds = 0, modifiedNanoseconds = 0;
  bool operator==(const FileStamp&) const = default;
};

struct HashedFile {
  FileStamp stamp;
  uint64_t hash = 0;
};

// Host path (absolute) -> the file as it was hashed, for the run.
std::map<std::string, HashedFile> hashedFiles;

// Follows links, as stat does. Gives false for a missing path or anything but a regular file, and
// then leaves the stamp alone.
bool stampOf(const std::string& host, FileStamp& stamp) {
  struct stat st;
  if (::stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  stamp = {uint64_t(st.st_dev), uint64_t(st.st_ino), uint64_t(st.st_size),
           int64_t(st.st_mtim.tv_sec), int64_t(st.st_mtim.tv_nsec)};
  return true;
}


// Hashes a file once and reuses the result while its stamp stays equal. The stamp is taken before
// the bytes are read, so a file modified during the read is kept under its older stamp and hashed
// again on the next call. A failed read stores nothing and leaves hash unchanged.
bool hostFileHash(const std::string& host, uint64_t& hash) {
  FileStamp stamp;
  if (!stampOf(host, stamp)) return false;
  std::error_code ec;
  const fs::path absolute = fs::absolute(host, ec);
  const std::string key = ec ? host : absolute.string();
  const auto it = hashedFiles.find(key);
  if (it != hashedFiles.end() && it->second.stamp == stamp) {
    hash = it->second.hash;
    return true;
  }
  uint64_t h = kFnvStart;
  if (!FnvMixFile(host, h)) return false;
  hash = h;
  hashedFiles[key] = {stamp, hash};
  return true;
}

// The first folder in lower case: "Effects/a.txt" gives "effects", and a path without a slash
// gives an empty string.
std::string topFolder(const std::string& path) {
  const size_t slash = path.find('/');
  if (slash == std::string::npos) return {};
  std::string top = path.substr(0, slash);
  std::transform(top.begin(), top.end(), top.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return top;
}

void sortByPath(ContentManifest& m) {
  std::sort(m.begin(), m.end(),
            [](const ManifestFile& a, const ManifestFile& b) { return a.path < b.path; });
}

}  // namespace

// The result can be passed back in as h, so data mixed in pieces hashes the same as in one run.
uint64_t FnvMix(uint64_t h, const void* data, size_t n) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * kFnvPrime;
  return h;
}

// h is both the starting value and the result; it changes only when the whole file was read.
bool FnvMixFile(const std::string& host, uint64_t& h) {
  std::FILE* f = std::fopen(host.c_str(), "rb");
  if (f == nullptr) return false;
  uint64_t mixed = h;
  uint8_t chunk[65536];
  for (;;) {
    const size_t n = std::fread(chunk, 1, sizeof chunk, f);
    // A zero count means the end or a read error; ferror tells them apart after the loop.
    if (n == 0) break;
    mixed = FnvMix(mixed, chunk, n);
  }
  const bool ok = std::ferror(f) == 0;
  std::fclose(f);
  if (ok) h = mixed;
  return ok;
}

bool IsPlayerFile(const std::string& path) {
  static const char* const kPlayerFiles[] = {"player1.key", "player2.key",  "pad1.cfg",
                                             "pad2.cfg",    "settings.cfg", "options.cfg",
                                             "training.cfg"};
  std::string name = path;
  while (name.rfind("./", 0) == 0) name.erase(0, 2);
  // Only names outside any folder count, so "./Options.cfg" is a player's file but
  // "chars/options.cfg" is content.
  if (name.find('/') != std::string::npos) return false;
  for (const char* player : kPlayerFiles)
    if (::strcasecmp(name.c_str(), player) == 0) return true;
  return false;
}

bool FileHash(const std::string& path, uint64_t& hash) {
  return hostFileHash(platform::readPath(path.c_str()), hash);
}

ContentManifest FightManifest(uint64_t since) {
  ContentManifest out;
  for (const platform::OpenedFile& f : platform::filesOpenedForReading()) {
    if (IsPlayerFile(f.path)) continue;
    const std::string top = topFolder(f.path);
    // With since at 40, a chars file of order 40 is dropped and one of order 41 kept; effects and
    // face files stay whatever their order.
    if (f.order <= since && top != "effects" && top != "face") continue;
    ManifestFile file{f.path, 0};
    if (FileHash(f.path, file.hash)) out.push_back(std::move(file));
  }
  sortByPath(out);
  return out;
}

ContentManifest MatchManifest() {
  ContentManifest out;
  ManifestFile roster{"clist.cfg", 0};
  if (FileHash(roster.path, roster.hash)) out.push_back(roster);
  // Shared by the three folders, and counts folders and skipped entries too.
  size_t walked = 0;
  for (const char* top : {"chars", "stages", "effects"}) {
    const fs::path folder = platform::resolvePath(top);
    std::error_code ec;
    auto it = fs::recursive_directory_iterator(folder,
                                               fs::directory_options::follow_directory_symlink, ec);
    // A folder that can't be opened sets ec, so its loop is passed over and the next folder is
    // tried.
    for (; !ec && it != fs::recursive_directory_iterator() && walked < kMaxListedEntries;
         it.increment(ec), ++walked) {
      // Entries at depth 16 are neither listed nor entered, which ends a loop of links.
      if (it.depth() >= kMaxListedDepth) {
        it.disable_recursion_pending();
        continue;
      }
      std::error_code kind;
      if (!it->is_regular_file(kind)) continue;
      ManifestFile file{
          std::string(top) + "/" + it->path().lexically_relative(folder).generic_string(), 0};
      if (IsPlayerFile(file.path)) continue;
      if (hostFileHash(it->path().string(), file.hash)) out.push_back(std::move(file));
    }
  }
  sortByPath(out);
  return out;
}

// Depends on the order of the files, so equal lists must be sorted alike to give equal digests.
uint64_t ManifestDigest(const ContentManifest& manifest) {
  uint64_t h = kFnvStart;
  for (const ManifestFile& f : manifest) {
    // The extra byte is the string's closing zero, which marks where the path ends and the hash
    // begins.
    h = FnvMix(h, f.path.data(), f.path.size() + 1);
    uint8_t bytes[8];
    // Low byte first, whatever the machine's own byte order.
    for (int i = 0; i < 8; ++i) bytes[i] = uint8_t(f.hash >> (8 * i));
    h = FnvMix(h, bytes, sizeof bytes);
  }
  return h;
}

std::vector<ManifestDifference> CompareManifests(const ContentManifest& recorded,
                                                 const ContentManifest& now) {
  // Points into the two arguments, and gives the differences in path order even for unsorted
  // lists. If a list repeats a path, its last entry counts.
  std::map<std::string, std::pair<const uint64_t*, const uint64_t*>> both;
  for (const ManifestFile& f : recorded) both[f.path].first = &f.hash;
  for (const ManifestFile& f : now) both[f.path].second = &f.hash;
  std::vector<ManifestDifference> out;
  for (const auto& [path, hashes] : both) {
    const auto [then, here] = hashes;
    // Each path came from at least one list, so the last comparison is reached only with both
    // pointers set.
    if (then == nullptr)
      out.push_back({ManifestDifference::Kind::Added, path});
    else if (here == nullptr)
      out.push_back({ManifestDifference::Kind::Missing, path});
    else if (*then != *here)
      out.push_back({ManifestDifference::Kind::Differs, path});
  }
  return out;
}

std::vector<std::string> ManifestDifferences(const ContentManifest& recorded,
                                             const ContentManifest& now) {
  std::vector<std::string> out;
  for (const ManifestDifference& d : CompareManifests(recorded, now)) {
    const char* what = d.kind == ManifestDifference::Kind::Differs   ? " differs"
                       : d.kind == ManifestDifference::Kind::Missing ? " missing"
                                                                     : " added";
    out.push_back(d.path + what);
  }
  return out;
}
