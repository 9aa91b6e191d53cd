// Checks of pictures, waves and MIDI pieces, with the game's own bitmap and wave readers.
#include "files.h"

#include <algorithm>
#include <filesystem>

#include "audio/wave_file.h"
#include "explain.h"
#include "platform/gdi.h"
#include "platform/paths.h"
#include "platform/sound_buffer.h"

namespace check {

namespace {

// Checks the pictures, waves and MIDI files that game data names. Each kind keeps a map by path,
// so a file is opened and judged at the first request, and that request's namedIn is the one
// reported; a different spelling of the path counts as another file. Findings go through missing
// or problem, which place the line where the name stands if findName knows it and at the file
// itself otherwise. Only the size limits of a picture are tested again on each request, since they
// depend on where it is drawn.
constexpr size_t kMaxMidiBytes = size_t(64) << 20;

// The caller must make sure that at + bytes lies within b. Each step shifts the value up by one
// byte, so 00 00 01 E0 gives 480; more than four bytes would push the first ones out.
uint32_t bigEndian(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | b[at + size_t(i)];
  return v;
}

std::string size(int32_t w, int32_t h) {
  return std::to_string(w) + " by " + std::to_string(h);
}

}  // namespace

bool fileExists(const std::string& path) {
  // With the error code, a path that cannot be examined gives false and no exception; a folder of
  // that name is false too.
  std::error_code ec;
  return std::filesystem::is_regular_file(platform::resolvePath(path.c_str()), ec);
}

void Files::problem(const std::string& path, const std::string& namedIn, const std::string& what) {
  Where at;
  if (findName(namedIn, path, at)) {
    report_.add(namedIn, quote(path) + " " + what, at);
  } else {
    report_.add(path, what + (namedIn.empty() ? "" : " (named in " + namedIn + ")"));
  }
}

void Files::missing(const std::string& path, const std::string& namedIn) {
  Where at;
  if (!findName(namedIn, path, at)) {
    // Reached only when the name was found in namedIn, and then a path with the mark in front adds
    // no line.
    report_.add(path, "is missing (named in " + namedIn + ")");
  } else if (path.compare(0, 3, "\xEF\xBB\xBF") != 0) {
    // A name after a byte-order mark is told by the mark's own line.
    report_.add(namedIn, "names " + quote(path) + ", which is missing", at);
  }
}

PictureInfo Files::picture(const std::string& path, const std::string& namedIn) {
  auto known = pictures_.find(path);
  if (known != pictures_.end()) return known->second;
  PictureInfo info;
  if (std::unique_ptr<platform::Bitmap> bitmap = platform::loadBitmapFile(path.c_str())) {
    info = {true, bitmap->width, bitmap->height};
  } else {
    pictureFailed(path, namedIn);
  }
  // Failures are stored as well, with loaded false, so a picture that does not load is not decoded
  // again.
  pictures_[path] = info;
  return info;
}

PictureInfo Files::picture(const std::string& path, const std::string& namedIn,
                           const PictureLimits& limits) {
  PictureInfo info = picture(path, namedIn);
  if (!info.loaded) return info;
  const std::string is = "is " + size(info.width, info.height) + ", ";
  // Each side is tested on its own and a limit of 0 skips it. With a limit of 320 by 200, a
  // picture of 320 by 240 fails on its height alone, and the message gives both full sizes.
  if ((limits.maxWidth > 0 && info.width > limits.maxWidth) ||
      (limits.maxHeight > 0 && info.height > limits.maxHeight))
    problem(
        path, namedIn,
        is + "larger than the " + size(limits.maxWidth, limits.maxHeight) + " of " + limits.where);
  if (info.width < limits.minWidth || info.height < limits.minHeight)
    problem(
        path, namedIn,
        is + "smaller than the " + size(limits.minWidth, limits.minHeight) + " of " + limits.where);
  return info;
}

void Files::pictureFailed(const std::string& path, const std::string& namedIn) {
  // Shared by picture and by callers whose own load failed, so a picture that fails both ways is
  // told once.
  if (!failedPictures_.emplace(path, true).second) return;
  if (!fileExists(path)) {
    missing(path, namedIn);
  } else {
    problem(path, namedIn, "does not load as a bitmap");
  }
}

void Files::wave(const std::string& path, const std::string& namedIn) {
  if (!waves_.emplace(path, true).second) return;
  if (!fileExists(path)) {
    missing(path, namedIn);
    return;
  }
  WaveData data;
  if (const char* reason = readWaveFile(path.c_str(), data)) {
    std::string why = std::string("does not load as a sound: ") + reason;
    // The raw bytes are read only to find a clearer reason; if that fails or no format chunk turns
    // up, the reader's reason stands.
    std::vector<uint8_t> b;
    if (platform::readFile(path.c_str(), b, size_t(1) << 26)) {
      // The format chunk: an extensible wave (as editors save 24-bit sound) is named as one.
      for (size_t at = 12; at + 24 <= b.size();) {
        const uint32_t length =
            uint32_t(b[at + 4] | b[at + 5] << 8 | b[at + 6] << 16) | uint32_t(b[at + 7]) << 24;
        if (std::equal(b.begin() + long(at), b.begin() + long(at) + 4, "fmt ")) {
          const uint32_t tag = uint32_t(b[at + 8] | b[at + 9] << 8);
          const uint32_t bits = uint32_t(b[at + 22] | b[at + 23] << 8);
          if (tag == 0xFFFE)
            why = "is an extensible wave with " + std::to_string(bits) +
                  "-bit samples, which the game does not play: save it as 16-bit PCM";
          else if (tag != 1)
            why = "is a wave of format " + std::to_string(tag) +
                  ", not PCM, which the game does not play: save it as 16-bit PCM";
          break;
        }
        // Also keeps the step below from wrapping around. Chunks are padded to an even length, so
        // one of 5 bytes moves at by 8 + 5 + 1 = 14.
        if (length > b.size()) break;
        at += 8 + length + (length & 1);
      }
    }
    problem(path, namedIn, why);
    return;
  }
  // What the game's sound device would refuse, exactly as both backends do.
  const std::string problem = platform::SoundFormatProblem(data.format, uint32_t(data.pcm.size()));
  if (!problem.empty())
    this->problem(path, namedIn,
                  "does not load as a sound: Could not create sound buffer: " + problem);
}

void Files::midi(const std::string& path, const std::string& namedIn) {
  if (!midis_.emplace(path, true).second) return;
  if (!fileExists(path)) {
    missing(path, namedIn);
    return;
  }
  std::vector<uint8_t> bytes;
  if (!platform::readFile(path.c_str(), bytes, kMaxMidiBytes)) {
    problem(path, namedIn, "cannot be read as a MIDI file");
    return;
  }
  std::string problem = midiProblem(bytes);
  if (!problem.empty()) this->problem(path, namedIn, problem);
}

// Returns the first problem met, worded to follow a file name. The 14 bytes asked for first keep
// all the header reads below in range and b.size() - 8 from wrapping.
std::string midiProblem(const std::vector<uint8_t>& b) {
  if (b.size() < 14 || bigEndian(b, 0, 4) != 0x4D546864)  // "MThd"
    return "is not a MIDI file (no MThd header)";
  uint32_t headerLength = bigEndian(b, 4, 4);
  uint32_t format = bigEndian(b, 8, 2);
  uint32_t tracks = bigEndian(b, 10, 2);
  uint32_t division = bigEndian(b, 12, 2);
  if (headerLength < 6 || headerLength > b.size() - 8) return "has a damaged MThd header";
  if (format > 2) return "has MIDI format " + std::to_string(format) + ", not 0, 1 or 2";
  if (tracks == 0) return "announces no tracks";
  if (format == 0 && tracks != 1)
    return "is of format 0 but announces " + std::to_string(tracks) + " tracks";
  if (division == 0) return "has a time division of 0";
  // The header may be longer than 6 bytes, so its own length decides where the chunks begin: 8 + 6
  // = 14 in the usual case.
  size_t at = 8 + size_t(headerLength);
  uint32_t found = 0;
  while (at + 8 <= b.size()) {
    uint32_t id = bigEndian(b, at, 4);
    size_t length = bigEndian(b, at + 4, 4);
    // Subtracting avoids a sum that could overflow, and the loop condition keeps it from going
    // below zero. In a file of 30 bytes, a chunk at 14 has 8 bytes left, so a length of 10 is
    // reported.
    if (length > b.size() - at - 8)
      return "has a chunk at byte " + std::to_string(at) + " that runs past the end of the file";
    if (id == 0x4D54726B) {  // "MTrk"
      ++found;
      // Every track ends with the end-of-track event FF 2F 00.
      size_t end = at + 8 + length;
      // The length test comes first, so that the three bytes looked at belong to this track and
      // not to its chunk header.
      if (length < 3 || b[end - 3] != 0xFF || b[end - 2] != 0x2F || b[end - 1] != 0x00)
        return "track " + std::to_string(found) + " does not end with an end-of-track event";
    }
    at += 8 + length;
  }
  // One to seven bytes are left over, too few for a chunk header.
  if (at != b.size()) return "ends inside a chunk header";
  // Chunks of other kinds were stepped over uncounted, and more tracks than announced are
  // accepted.
  if (found < tracks)
    return "announces " + std::to_string(tracks) + " tracks but holds " + std::to_string(found);
  return "";
}

}  // namespace check
