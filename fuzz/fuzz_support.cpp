/*
 * Prepares the process once for file-based fuzzing, then turns each input into a file that a
 * reader can open by name. The first prepare call makes a temporary folder, enters it, writes
 * fixture files and opens the headless display and keyboard. It must come before writeInput, whose
 * relative paths would otherwise land in the caller's folder.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "graphics/display.h"
#include "input/keyboard.h"
#include "platform/headless/headless_backend.h"
#include "shell/error_log.h"

namespace fuzz {
namespace {

// A 2x2 24-bit picture, for sheets and fonts that name "a.bmp".
std::vector<uint8_t> tinyBmp() {
  // The size is 54 header bytes plus two rows of 8: two pixels take 6 bytes, padded to 8.
  std::vector<uint8_t> b = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
                            40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,
                            16, 0, 0, 0, 0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0,
                            0, 0, 0, 0};
  const uint8_t rows[16] = {0, 0, 255, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0};
  b.insert(b.end(), rows, rows + 16);
  return b;
}

void writeBytes(const char* path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path, "wb");
  if (f == nullptr) std::abort();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

void swallow(const char*, void*) {}

// Removes the folder at normal exit; the error code keeps the destructor from throwing.
struct Folder {
  std::filesystem::path path;
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

void prepare() {
  static bool done = false;
  if (done) return;
  done = true;
  static Folder folder;
  // Every input goes through a file: a folder in memory keeps that cheap where there is one.
  char name[] = "/dev/shm/vantorel-fuzz-XXXXXX";
  char fallback[] = "/tmp/vantorel-fuzz-XXXXXX";
  if (mkdtemp(name) == nullptr) {
    if (mkdtemp(fallback) == nullptr) std::abort();
    // The shorter fallback path, 26 bytes with its terminator, fits the 30-byte name.
    std::memcpy(name, fallback, sizeof fallback);
  }
  folder.path = name;
  std::filesystem::current_path(folder.path);
  writeBytes("a.bmp", tinyBmp());
  const char* identity = "Hero 1 a.bmp hero.dat hero.ani hero.atk a.bmp hero.vtl\n";
  writeBytes("hero.id", std::vector<uint8_t>(identity, identity + std::strlen(identity)));

  static platform::HeadlessBackend backend;
  platform::installBackend(&backend);
  SetLogSink(swallow, nullptr);
  if (!platform::backend().registerWindowClass("VTL")) std::abort();
  platform::WindowHandle window = platform::backend().createWindow("VTL", "Vantorel");
  // Stops at once, so no input runs against a half-opened display.
  if (!DDInit(window) || !DDCreateSurfaces() || !DIInit()) std::abort();
}

// Opening with "wb" drops the previous input, so a shorter one leaves no old tail. Empty input
// still makes an empty file.
const char* writeInput(const char* path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path, "wb");
  if (f == nullptr) std::abort();
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
  return path;
}

}  // namespace fuzz
