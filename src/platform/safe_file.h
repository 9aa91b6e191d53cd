// Writing the files the game keeps (replays, settings, key files, training's switches, pad files,
// screenshots) so that no end of the program, full disk or odd path loses what was there: the
// bytes go to a new file of their own in the target's folder, are synced to the disk, and only
// then take the target's name. A symbolic link is written through to the file it names; a
// device, a folder or anything else that is not a regular file is refused and left alone.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

enum class SaveMode {
  Replace,  // the file takes the target's name, replacing what was there
  New,      // the target must not exist yet: two writers never take one name
};

// One file being written. begin() makes the unnamed (or hidden) file beside the target;
// commit() syncs it and puts it in place; a saver dropped before commit() leaves the target as
// it was and no new file behind (the hidden fallback file is removed).
class FileSaver {
 public:
  FileSaver() = default;
  ~FileSaver();
  FileSaver(const FileSaver&) = delete;
  FileSaver& operator=(const FileSaver&) = delete;

  // False with the reason in error ("cannot write PATH: it is a folder").
  bool begin(const std::string& path, SaveMode mode, std::string& error);
  // The stream to write to, between begin() and commit().
  FILE* stream() const { return stream_; }
  // False with the reason in error, the target as it was; EEXIST in errno for a taken name
  // (SaveMode::New).
  bool commit(std::string& error);
  // Where the bytes go: the target with its links followed.
  const std::string& target() const { return target_; }

 private:
  void discard();

  std::string shown_;   // the path as the caller named it, for messages
  std::string target_;  // with its links followed
  std::string hidden_;  // the fallback temporary's name, when the folder takes no unnamed file
  int fd_ = -1;
  FILE* stream_ = nullptr;
  SaveMode mode_ = SaveMode::Replace;
  uint32_t permissions_ = 0666;
  bool keepPermissions_ = false;
};

// The whole of bytes as the file at path, through a FileSaver; false with the reason in error.
bool saveFile(const std::string& path, const std::string& bytes, std::string& error,
              SaveMode mode = SaveMode::Replace);

// The path with its symbolic links followed to the last one (the file they name, which need not
// exist); the path itself when it is no link.
std::string followLinks(const std::string& path);

// Tests: every saveFile writes its bytes in pieces of this many, sleeping this long after each,
// so a test can end the program in the middle of a write. The environment variable
// VANTOREL_SLOW_SAVES=BYTES,MS does the same for a whole program. 0: at once.
void setSlowSaves(size_t bytes, uint32_t milliseconds);

}  // namespace platform
