// Test fixtures over the headless backend.
#include "support/test_env.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "audio/music.h"
#include "audio/sound.h"
#include "content/roster.h"
#include "graphics/display.h"
#include "input/keyboard.h"
#include "shell/game_screens.h"
#include "shell/program.h"

namespace testenv {

// Gives each test a private working folder and a fresh headless backend, with helpers that read
// the log and write files there. Log and file helpers take relative paths, so they depend on SetUp
// having changed the process's current folder. TearDown goes back through the same state in
// reverse.
std::string logText() {
  std::ifstream in("VTLerrorlog.txt", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string> logLines() {
  std::vector<std::string> lines;
  std::istringstream in(logText());
  std::string line;
  const std::string prefix = "Reported from Vantorel:  ";
  while (std::getline(in, line)) {
    // Lines without the prefix are kept whole.
    if (line.rfind(prefix, 0) == 0) line = line.substr(prefix.size());
    lines.push_back(line);
  }
  return lines;
}

void writeFile(const std::string& path, const std::string& contents) {
  std::filesystem::path p(path);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << contents;
}

std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBinary(const std::string& path, const std::vector<uint8_t>& bytes) {
  writeFile(path, std::string(bytes.begin(), bytes.end()));
}

std::vector<uint8_t> makeBmp24(int width, int height, const std::vector<uint32_t>& rgbRows) {
  // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16.
  int rowBytes = (width * 3 + 3) & ~3;
  uint32_t dataSize = uint32_t(rowBytes * height);
  std::vector<uint8_t> b(54 + dataSize, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    // Lowest byte first, as BMP fields are stored whatever the host's byte order.
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, uint32_t(b.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(width));
  put32(22, uint32_t(height));
  b[26] = 1;
  b[28] = 24;
  put32(34, dataSize);
  for (int y = 0; y < height; ++y) {
    // The file holds the bottom row first: with a height of 2, the top row (y = 0) starts at 54 +
    // rowBytes and the bottom one at 54.
    size_t row = 54 + size_t(height - 1 - y) * rowBytes;
    for (int x = 0; x < width; ++x) {
      uint32_t c = rgbRows[size_t(y) * width + x];
      b[row + x * 3 + 0] = uint8_t(c);        // blue
      b[row + x * 3 + 1] = uint8_t(c >> 8);   // green
      b[row + x * 3 + 2] = uint8_t(c >> 16);  // red
    }
  }
  return b;
}

std::string corpusDir() {
  std::filesystem::path dir = std::filesystem::path(VANTOREL_SHARED_DIR) / "corpus";
  return std::filesystem::is_directory(dir) ? dir.string() : std::string();
}

}  // namespace testenv

void GameTest::SetUp() {
  previous = std::filesystem::current_path();
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // Parameterised tests have slashes in their names, which would otherwise make nested folders.
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  // The process id keeps two test runs on one machine out of each other's folders.
  folder = std::filesystem::temp_directory_path() / "vantorel-tests" /
           (name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::filesystem::current_path(folder);
  platform::installBackend(&backend);
  display = {};
  roster = {};
  screens = {};
  handles = {};
}

// The shutdown calls run while the backend is still installed. The old working folder is restored
// before the deletion, since the process would otherwise stand in a removed folder and the next
// SetUp could not read its current path.
void GameTest::TearDown() {
  ForgetFights();
  DMShutdown();
  DDShutdown();
  platform::installBackend(nullptr);
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(folder);
}

// A failed ASSERT_TRUE returns from this helper only; the calling test runs on unless it checks
// for the failure itself.
void GameTest::openDisplay() {
  ASSERT_TRUE(platform::backend().registerWindowClass("VTL"));
  platform::WindowHandle w = platform::backend().createWindow("VTL", "Vantorel");
  ASSERT_TRUE(DDInit(w));
  ASSERT_TRUE(DDCreateSurfaces());
}

void GameTest::openQuietDevices() {
  openDisplay();
  input = {};
  ASSERT_TRUE(DIInit());
  sound = {};
  // Set after the record is cleared; a test that wants sound turns this off again afterwards.
  soundDisabled = true;
  music = {};
  musicDisabled = true;
}
