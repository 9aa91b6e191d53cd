// The content a fight stands on, file by file: each file's path as the game names it ('/'
// between folders) and a 64-bit hash of its bytes, sorted by path. Replays keep the files their
// fight read; online matches compare the files any fight of the match can read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ManifestFile {
  std::string path;
  uint64_t hash = 0;

  bool operator==(const ManifestFile&) const = default;
};
using ContentManifest = std::vector<ManifestFile>;

// The player's own files, which shape no fight: the key files, the pad files and the settings,
// options and training choices. They never enter a manifest, wherever they are read.
bool IsPlayerFile(const std::string& path);

// FNV-1a, 64 bits: the hash manifests and replays use. FnvMix mixes bytes into h; FnvMixFile a
// file's bytes, read by its host path (not through openFile, so the record of what the game read
// is left alone), false when it cannot be read (h is then as it was).
constexpr uint64_t kFnvStart = 14695981039346656037ull;
uint64_t FnvMix(uint64_t h, const void* data, size_t n);
bool FnvMixFile(const std::string& host, uint64_t& h);

// The 64-bit FNV-1a hash of a file's bytes, the file found as openFile finds it for reading.
// Each file is hashed once a run: the hash is kept by host path and made again only when the
// file's size, modification time or inode changed. False when it cannot be read.
bool FileHash(const std::string& path, uint64_t& hash);

// The files a fight read: those opened for reading since `since` (an openedFileCount() taken
// before the fight began loading), and the sparks' (effects/) and gauges' (face/) files, which
// are read once a run; player files left out. A file gone since it was read is left out too.
ContentManifest FightManifest(uint64_t since);

// What any fight of an online match can read: clist.cfg and every file under chars/, stages/ and
// effects/ (player files left out).
ContentManifest MatchManifest();

// One number for a whole manifest, paths and hashes.
uint64_t ManifestDigest(const ContentManifest& manifest);

struct ManifestDifference {
  enum class Kind : uint8_t {
    Differs,  // in both, other bytes
    Missing,  // recorded, absent now
    Added,    // here now, not recorded
  };
  Kind kind = Kind::Differs;
  std::string path;
};

// What differs between two manifests, in path order.
std::vector<ManifestDifference> CompareManifests(const ContentManifest& recorded,
                                                 const ContentManifest& now);
// The same as text: "effects/effects.mov differs", "chars/x/y.wav missing",
// "chars/x/z.wav added".
std::vector<std::string> ManifestDifferences(const ContentManifest& recorded,
                                             const ContentManifest& now);
