// The game's own files: the data folder first, the user's data folder when it is read-only.
#include "shell/user_files.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/paths.h"

namespace fs = std::filesystem;

namespace {

// Chooses where the game's own files go by testing folders for write access, falling back from the
// current folder to one under the user's home. Creation errors are ignored because the checks
// after it decide: the path must be a folder and be writable.
bool writableFolder(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!fs::is_directory(folder, ec)) return false;
  return ::access(folder.c_str(), W_OK) == 0;
}

}  // namespace

std::string UserDataFolder() {
  fs::path base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    base = fs::path(home) / ".local" / "share";
  } else {
    return {};
  }
  // Made only when something is written there (platform::openFile, WritableFolder,
  // WritableFilePath), so a run that writes nothing leaves the home as it was.
  const fs::path folder = base / "vantorel";
  std::error_code ec;
  if (!fs::exists(folder, ec)) return folder.string();
  return fs::is_directory(folder, ec) && ::access(folder.c_str(), W_OK) == 0 ? folder.string()
                                                                             : std::string();
}

std::string WritableFolder(const std::string& name) {
  // A set platform::userFolder() rules out the current folder, even a writable one.
  if (platform::userFolder().empty() && writableFolder(name)) return name;
  const std::string user = UserDataFolder();
  if (user.empty()) return {};
  const fs::path folder = fs::path(user) / name;
  return writableFolder(folder) ? folder.string() : std::string();
}

std::string WritableFilePath(const std::string& name) {
  if (platform::userFolder().empty() && ::access(".", W_OK) == 0) return name;
  const std::string user = UserDataFolder();
  return user.empty() || !writableFolder(user) ? std::string() : (fs::path(user) / name).string();
}
