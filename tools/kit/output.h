// The data folder the kit writes into: files by their game paths, and the first failure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image.h"

namespace kit {

// The path as the game's files write it: folders separated by '\'.
std::string gamePath(const std::string& slashPath);

class Output {
 public:
  explicit Output(std::string root) : root_(std::move(root)) {}
  // Each writer takes a path with '/' between folders, relative to the data folder, makes the
  // folders it needs and gives false (remembering why) when the file cannot be written.
  bool text(const std::string& path, const std::string& contents);
  bool bytes(const std::string& path, const std::vector<uint8_t>& contents);
  bool bmp(const std::string& path, const Image& image) { return bytes(path, encodeBmp(image)); }
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  int filesWritten() const { return files_; }

 private:
  std::string root_;
  std::string error_;
  int files_ = 0;
};

}  // namespace kit
