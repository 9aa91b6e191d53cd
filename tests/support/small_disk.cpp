// Mounting and filling the tests' tiny file systems.
#include "support/small_disk.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace testenv {

namespace {
// Mounts a size-limited tmpfs on a folder and uses it up through one filler file, so that later
// writes there find no room. The constructor decides whether the mount exists, and the destructor
// unmounts only what it mounted. Filling and freeing meet only in the filler's name, so freeing
// means deleting that file.
constexpr const char* kFiller = "/.filler";
}

SmallDisk::SmallDisk(const std::string& folder, size_t bytes) : folder_(folder) {
  if (::geteuid() != 0) {
    why_ = "mounting a small file system needs root";
    return;
  }
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  if (::mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
    why_ = std::string("mounting a tmpfs was refused: ") + std::strerror(errno);
    return;
  }
  mounted_ = true;
}

SmallDisk::~SmallDisk() {
  // MNT_DETACH lets the unmount succeed while files in the folder are still open; a plain one
  // would fail as busy.
  if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
}

void SmallDisk::fill() {
  const int fd = ::open((folder_ + kFiller).c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (fd < 0) return;
  const std::vector<char> block(4096, 'f');
  // Whole blocks, then single bytes: nothing is left.
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  while (::write(fd, block.data(), 1) > 0) {
  }
  ::close(fd);
}

void SmallDisk::free() {
  ::unlink((folder_ + kFiller).c_str());
}

bool SmallDisk::readOnly(bool on) {
  // Without MS_RDONLY the same remount makes it writable again.
  const unsigned long flags = MS_REMOUNT | (on ? MS_RDONLY : 0);
  return ::mount("tmpfs", folder_.c_str(), "tmpfs", flags, nullptr) == 0;
}

}  // namespace testenv
