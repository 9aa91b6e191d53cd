// The kit's game data, made once per benchmark program in a temporary folder of its own.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kit.h"

inline std::filesystem::path kitDataFolder(const char* name) {
  static const std::filesystem::path folder = [name] {
    std::filesystem::path f = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(f);
    std::string error;
    if (!kit::makeGameData(f.string(), error)) std::abort();
    return f;
  }();
  return folder;
}
