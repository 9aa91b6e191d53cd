// Checks of single files the game opens: pictures, waves and MIDI pieces, each looked at once.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "report.h"

namespace check {

// A picture as the game's bitmap loader sees it.
struct PictureInfo {
  bool loaded = false;
  int32_t width = 0;
  int32_t height = 0;
};

// The smallest and largest size a picture may have where the game draws it (0: no limit).
struct PictureLimits {
  int32_t minWidth = 0, minHeight = 0;
  int32_t maxWidth = 0, maxHeight = 0;
  const char* where = "";  // "the 320 by 200 battle view", said in the problem line
};

// Whether the game would find a file named Windows-style (folders by '\', any case).
bool fileExists(const std::string& path);

class Files {
 public:
  explicit Files(Report& report) : report_(report) {}
  // Every picture check: decodes the file with the game's loader once; a missing or damaged one
  // is reported against itself, saying who names it.
  PictureInfo picture(const std::string& path, const std::string& namedIn);
  // The same, then its size against where it is drawn.
  PictureInfo picture(const std::string& path, const std::string& namedIn,
                      const PictureLimits& limits);
  // A picture a sprite sheet already tried to load: only why it did not.
  void pictureFailed(const std::string& path, const std::string& namedIn);
  // A wave file as the sound loader reads it: present, RIFF, PCM.
  void wave(const std::string& path, const std::string& namedIn);
  // A MIDI file: present, an "MThd" header, and the tracks it announces.
  void midi(const std::string& path, const std::string& namedIn);
  // A missing file named by another: "<path>: is missing (named in <namedIn>)", once.
  void missing(const std::string& path, const std::string& namedIn);
  // Any other problem of a file another names: at the place that names it when that is a text
  // file the readers went through, else "<path>: <what> (named in <namedIn>)".
  void problem(const std::string& path, const std::string& namedIn, const std::string& what);

 private:
  Report& report_;
  std::map<std::string, PictureInfo> pictures_;
  std::map<std::string, bool> waves_, midis_, failedPictures_;
};

// What every check works with: the report and the files already looked at.
struct Context {
  explicit Context(Report& r) : report(r), files(r) {}
  Report& report;
  Files files;
};

// The problem with a MIDI file's bytes, or empty when it is sound.
std::string midiProblem(const std::vector<uint8_t>& bytes);

}  // namespace check
