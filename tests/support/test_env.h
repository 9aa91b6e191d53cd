// Test fixtures: a fresh working folder per test and the headless backend installed.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"

namespace testenv {

// Lines of the error log in the working folder, without the fixed words and line ends.
std::vector<std::string> logLines();
// The whole error log file as written.
std::string logText();
// Writes a file under the working folder, making folders as needed.
void writeFile(const std::string& path, const std::string& contents);
// The whole of a file, empty when it cannot be read.
std::string readAll(const std::filesystem::path& path);
void writeBinary(const std::string& path, const std::vector<uint8_t>& bytes);
// A BMP file (24 bits, bottom-up) of colours given row by row from the top, as 0xRRGGBB.
std::vector<uint8_t> makeBmp24(int width, int height, const std::vector<uint32_t>& rgbRows);
// The shared test corpus folder, or empty when it is absent.
std::string corpusDir();

}  // namespace testenv

// Every test runs in its own empty folder with a new headless backend installed, and the
// display and roster records cleared.
class GameTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Opens the display and its flipping surfaces as the program entry does.
  void openDisplay();
  // The display, then the keyboard, with sound and music silent (unless a test turns a device
  // on), on the backend installed.
  void openQuietDevices();

  platform::HeadlessBackend backend;
  std::filesystem::path folder;
  std::filesystem::path previous;
};
