// Files written whole or not at all: an unnamed file in the target's folder (O_TMPFILE; a hidden
// one where the file system has none), synced, then linked or renamed into place.
#include "platform/safe_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>

namespace platform {
namespace {

// Replaces a file in one step, so that the target holds either its old content or all of the new.
// saveFile drives a FileSaver: begin finds the real target, checks it and opens a temporary file
// in the same folder, the caller writes to the stream, and commit flushes, syncs and moves the
// result into place. Sharing a folder matters because links and renames cannot cross file systems.
// Failures before the file is in place, and destruction without a commit, go through discard,
// which drops the temporary file.
constexpr int kMaxLinks = 40;  // as the kernel follows
constexpr int kNameTries = 100;

size_t slowBytes = 0;
uint32_t slowMs = 0;
bool slowRead = false;

// Reads the setting once, as bytes, a comma and milliseconds: "4096,50" makes saveFile pause 50 ms
// after each 4096 bytes. Zero bytes, a missing comma or a pause above 10000 ms leaves saves at
// full speed.
void readSlowSaves() {
  if (slowRead) return;
  slowRead = true;
  const char* v = std::getenv("VANTOREL_SLOW_SAVES");
  if (v == nullptr) return;
  char* end = nullptr;
  const unsigned long bytes = std::strtoul(v, &end, 10);
  if (end == v || *end != ',') return;
  const unsigned long ms = std::strtoul(end + 1, nullptr, 10);
  if (bytes > 0 && ms <= 10000) {
    slowBytes = size_t(bytes);
    slowMs = uint32_t(ms);
  }
}

// "a/b" gives "a", "b" gives "." and "/b" gives "/", so the result can always be opened as a
// folder.
std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What a path that is not a regular file is, for the refusal.
const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a folder, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a file";
  if (S_ISFIFO(mode)) return "it is a named pipe, not a file";
  if (S_ISSOCK(mode)) return "it is a socket, not a file";
  return "it is not a regular file";
}

// The mask can only be read by setting it, so it is 0 for a moment before being put back; a file
// another thread creates in between gets wider permissions.
mode_t currentUmask() {
  const mode_t m = ::umask(0);
  ::umask(m);
  return m;
}

std::string hiddenName(const std::string& target) {
  static std::mt19937 random(uint32_t(std::time(nullptr)) ^ uint32_t(::getpid()) << 16);
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, "%08x", unsigned(random()));
  return folderOf(target) + "/." + nameOf(target) + "." + suffix + ".part";
}

// A hidden name left by a writer that was ended between naming its file and renaming it over
// the target: gone once it is this old (a writer at work renames within moments).
constexpr int64_t kStaleSeconds = 60;

// For save.dat the prefix ".save.dat." has 10 characters, so only names of 23 characters ending in
// ".part" are considered. The age test spares the temporary files of other writers still at work.
void removeStaleHidden(const std::string& target) {
  const std::string folder = folderOf(target);
  const std::string prefix = "." + nameOf(target) + ".";
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const int64_t now = int64_t(std::time(nullptr));
  while (dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    // ".NAME." then eight hexadecimal digits and ".part", as hiddenName makes them.
    if (name.size() != prefix.size() + 13 || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - 5, 5, ".part") != 0)
      continue;
    const std::string path = folder + "/" + name;
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        now - int64_t(st.st_mtime) > kStaleSeconds)
      ::unlink(path.c_str());
  }
  ::closedir(dir);
}

void syncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

// Marking the setting as read keeps the environment variable from overriding these values later.
void setSlowSaves(size_t bytes, uint32_t milliseconds) {
  slowRead = true;
  slowBytes = bytes;
  slowMs = milliseconds;
}

// Saving through a link then replaces the file it points to and leaves the link in place. A
// dangling link yields the missing path, so the file is created there. After kMaxLinks steps the
// result may still be a link, which begin refuses as not a regular file.
std::string followLinks(const std::string& path) {
  std::string at = path;
  for (int i = 0; i < kMaxLinks; ++i) {
    struct stat st;
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    char buffer[4096];
    const ssize_t n = ::readlink(at.c_str(), buffer, sizeof buffer - 1);
    if (n <= 0) return at;
    const std::string to(buffer, size_t(n));
    // A relative link counts from the folder holding it: /d/a pointing to b/c gives /d/b/c.
    at = to[0] == '/' ? to : folderOf(at) + "/" + to;
  }
  return at;
}

FileSaver::~FileSaver() {
  discard();
}

// Once fdopen has succeeded the stream owns the descriptor, so just one of the two is closed. An
// unnamed file vanishes with that close; a hidden one has to be unlinked. Calling this again does
// nothing.
void FileSaver::discard() {
  if (stream_ != nullptr) {
    std::fclose(stream_);
  } else if (fd_ >= 0) {
    ::close(fd_);
  }
  stream_ = nullptr;
  fd_ = -1;
  if (!hidden_.empty()) ::unlink(hidden_.c_str());
  hidden_.clear();
}

bool FileSaver::begin(const std::string& path, SaveMode mode, std::string& error) {
  discard();
  shown_ = path;
  mode_ = mode;
  target_ = followLinks(path);
  keepPermissions_ = false;
  auto fail = [&](const std::string& why) {
    // discard makes system calls that can change errno, so the caller's value is kept and put
    // back.
    const int saved = errno;
    error = "cannot write " + shown_ + ": " + why;
    discard();
    errno = saved;
    return false;
  };
  if (path.empty()) return fail("no path");
  struct stat st;
  if (::lstat(target_.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return fail(std::string(kindOf(st.st_mode)) + " (left as it is)");
    if (mode == SaveMode::New) {
      errno = EEXIST;
      return fail(std::strerror(EEXIST));
    }
    permissions_ = uint32_t(st.st_mode & 07777);
    keepPermissions_ = true;
  } else {
    // A new file gets the usual creation permissions: a umask of 022 gives 0644.
    permissions_ = uint32_t(0666 & ~currentUmask());
  }
  const std::string folder = folderOf(target_);
  // An unnamed file is named later through /proc; without it, a hidden one serves.
  if (::access("/proc/self/fd", X_OK) == 0) {
    fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    // These errors mean that unnamed files are not supported here, so the hidden file below is
    // tried; others, such as a missing folder or no permission, end the save.
    if (fd_ < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
      return fail(std::strerror(errno));
  }
  if (fd_ < 0) {
    // No unnamed files here: a hidden one, made where no other file is.
    for (int i = 0; i < kNameTries && fd_ < 0; ++i) {
      hidden_ = hiddenName(target_);
      // O_EXCL makes the open fail with EEXIST when the name is taken, and the loop then draws
      // another.
      fd_ = ::open(hidden_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd_ < 0 && errno != EEXIST) {
        const int why = errno;
        hidden_.clear();
        return fail(std::strerror(why));
      }
    }
    if (fd_ < 0) {
      hidden_.clear();
      return fail("no temporary name is free beside it");
    }
  }
  ::fchmod(fd_, mode_t(permissions_));
  stream_ = ::fdopen(fd_, "wb");
  if (stream_ == nullptr) return fail(std::strerror(errno));
  return true;
}

bool FileSaver::commit(std::string& error) {
  auto fail = [&](int why) {
    error = "cannot write " + shown_ + ": " + std::strerror(why);
    discard();
    errno = why;
    return false;
  };
  if (stream_ == nullptr) return fail(EBADF);
  if (std::fflush(stream_) != 0 || std::ferror(stream_)) return fail(errno != 0 ? errno : EIO);
  // The data must reach the disk before the name does, or a crash could leave the target's name on
  // incomplete content.
  if (::fsync(fd_) != 0) return fail(errno);
  // Writing can clear the set-user-ID and set-group-ID bits, so an existing file's permissions are
  // applied again.
  if (keepPermissions_) ::fchmod(fd_, mode_t(permissions_));
  bool placed = false;
  if (hidden_.empty()) {
    // The unnamed file gets a name: the target's at once for a new file (refused when taken),
    // otherwise a hidden one first, renamed over the target.
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    if (mode_ == SaveMode::New) {
      // linkat never replaces an existing name, so a file that appeared since begin is kept and
      // the save fails with EEXIST. AT_SYMLINK_FOLLOW is needed because the /proc entry is itself
      // a link.
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) != 0)
        return fail(errno);
      placed = true;
    } else {
      for (int i = 0; i < kNameTries && hidden_.empty(); ++i) {
        const std::string name = hiddenName(target_);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
          hidden_ = name;
        else if (errno != EEXIST)
          return fail(errno);
      }
      if (hidden_.empty()) return fail(EEXIST);
    }
  }
  if (!placed) {
    if (mode_ == SaveMode::New) {
      // link refuses a taken name where rename would overwrite it, which is what SaveMode::New
      // relies on.
      if (::link(hidden_.c_str(), target_.c_str()) != 0) return fail(errno);
      ::unlink(hidden_.c_str());
    } else if (::rename(hidden_.c_str(), target_.c_str()) != 0) {
      return fail(errno);
    }
    // The hidden name is gone by now; forgetting it keeps discard from unlinking it.
    hidden_.clear();
  }
  const int closed = std::fclose(stream_);
  stream_ = nullptr;
  fd_ = -1;
  // Syncing the folder makes the new name itself last through a crash.
  syncFolder(folderOf(target_));
  removeStaleHidden(target_);
  if (closed != 0) {
    error = "cannot write " + shown_ + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool saveFile(const std::string& path, const std::string& bytes, std::string& error,
              SaveMode mode) {
  readSlowSaves();
  FileSaver saver;
  if (!saver.begin(path, mode, error)) return false;
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t n = slowBytes > 0 ? std::min(slowBytes, bytes.size() - at) : bytes.size() - at;
    // A short write only ends the loop; commit finds the stream's error flag set, reports the
    // failure and leaves the target alone.
    if (std::fwrite(bytes.data() + at, 1, n, saver.stream()) != n) break;
    at += n;
    if (slowBytes > 0) {
      std::fflush(saver.stream());
      ::usleep(useconds_t(slowMs) * 1000);
    }
  }
  return saver.commit(error);
}

}  // namespace platform
