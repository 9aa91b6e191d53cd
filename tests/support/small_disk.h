// A tiny file system of the test's own (a tmpfs mounted in a folder of the test), for what a
// full or read-only disk does to the game's files. Mounting needs root: without it, or where
// mounting is refused, available() is false and why() says so, for the test to skip.
#pragma once

#include <cstddef>
#include <string>

namespace testenv {

class SmallDisk {
 public:
  // Mounted at folder (made when missing), bytes large.
  SmallDisk(const std::string& folder, size_t bytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool available() const { return mounted_; }
  const std::string& why() const { return why_; }
  const std::string& folder() const { return folder_; }

  // Takes every byte left with one file; free() gives them back.
  void fill();
  void free();
  // Mounted again read-only (or writable again).
  bool readOnly(bool on);

 private:
  std::string folder_;
  std::string why_;
  bool mounted_ = false;
};

}  // namespace testenv
