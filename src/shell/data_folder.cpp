// The data folder: here, or installed.
#include "shell/data_folder.h"

#include <unistd.h>

#include <filesystem>

#include "platform/paths.h"
#include "shell/user_files.h"

#ifndef VANTOREL_INSTALLED_DATA
#define VANTOREL_INSTALLED_DATA "/usr/local/share/vantorel/data"
#endif

namespace fs = std::filesystem;

namespace {

constexpr const char* kRosterFile = "clist.cfg";

bool holdsData(const fs::path& folder) {
  std::error_code ec;
  return fs::is_regular_file(folder / kRosterFile, ec);
}

}  // namespace

std::string InstalledDataFolder() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // share/vantorel/data, never share/vantorel itself: with the prefix ~/.local that is the
    // player's own folder ($XDG_DATA_HOME/vantorel), which an install must not replace.
    const fs::path beside = self.parent_path().parent_path() / "share" / "vantorel" / "data";
    if (holdsData(beside)) return beside.lexically_normal().string();
  }
  return holdsData(VANTOREL_INSTALLED_DATA) ? std::string(VANTOREL_INSTALLED_DATA) : std::string();
}

std::string EnterDataFolder() {
  std::error_code ec;
  bool installed = false;
  if (!holdsData(".")) {
    const std::string folder = InstalledDataFolder();
    if (!folder.empty()) {
      fs::current_path(folder, ec);
      // If the change of folder fails, the game stays where it was and is not treated as
      // installed.
      installed = !ec;
    }
  }
  // The installed data is never written, even by a user who could.
  if (installed || ::access(".", W_OK) != 0) platform::setUserFolder(UserDataFolder());
  return fs::current_path(ec).string();
}
