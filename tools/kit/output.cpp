// Writing the kit's files under the data folder.
#include "output.h"

#include <filesystem>
#include <fstream>

namespace kit {

// Turns slash paths into the game's backslash form and writes files below the root folder. text
// hands its characters to bytes, which does the writing, counts the successes and keeps only the
// first error message.
std::string gamePath(const std::string& slashPath) {
  std::string p = slashPath;
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
}

bool Output::text(const std::string& path, const std::string& contents) {
  return bytes(path, std::vector<uint8_t>(contents.begin(), contents.end()));
}

bool Output::bytes(const std::string& path, const std::vector<uint8_t>& contents) {
  std::filesystem::path full = std::filesystem::path(root_) / path;
  std::error_code ec;
  // With ec this does not throw; a folder that could not be made shows up when the file fails to
  // open.
  std::filesystem::create_directories(full.parent_path(), ec);
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  if (out) out.write(reinterpret_cast<const char*>(contents.data()), std::streamsize(contents.size()));
  if (!out) {
    if (error_.empty()) error_ = "could not write " + full.string();
    return false;
  }
  ++files_;
  return true;
}

}  // namespace kit
